// Command addresses of the messaging pages: "mcxcmd://<name>[/][?name=value&...]".
#pragma once

#include <map>
#include <string>

struct MCXCommand {
    enum Id : int {
        NotACommand = -2,
        Unknown = -1,
        Browse = 0,
        Next,
        Cancel,
        Continue,
        StoreParam,
        SetCookie,
        Connect,
        FullBrowse,
        ShowMsgDetail,
        DIM,
        LaunchMsgPrivacyDialog,
        opendoc,
        CheckForUpdates,
        StartRCMoveWindow,
    };
    int id = NotACommand;
    std::map<std::u16string, std::u16string> params; // names in lower case
    std::u16string sourceURL;
    std::u16string query; // the parameter text after "?", decoded once
};

// -2: not a command (the navigation goes ahead); -1: a command address with an unknown name
// (cancelled, nothing runs). The address is decoded once whole and each name and value once more.
MCXCommand ParseCommandURL(const std::u16string& targetURL, const std::u16string& currentLocation);
// The command's name as the table spells it; empty for -2, -1 and unknown numbers.
std::u16string CommandName(int id);
// %XX sequences (each the character of that code); other text as it stands.
std::u16string UrlUnescape(const std::u16string& text);
