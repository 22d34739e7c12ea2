// The window of the common open and save dialog, which both of its routes show: the common
// dialog (GetOpenFileName, CFileDialog) and the shell's item dialogs (IFileDialog).
//
// The frame holds the look-in box (cmb2, 1137: the folder shown and the folders above it, then
// the home and documents folders), an "Up one level" button, the folder's list (lst1, 1120: its
// subfolders, then its files that match the selected type or a pattern typed into the name box,
// with their sizes and times), the file-name box (cmb13, 1148), the file-type box (cmb1, 1136),
// OK (1) and Cancel (2), and a read-only box (chx1) when asked for. A name typed into the name
// box is taken from the folder shown; an absolute name ("/x/y", "\x\y", "C:\x") and "~" (the
// home folder) are taken as they are. Folders go by their Windows form; the look-in box shows
// them as the system's paths.
//
// In the folder browser's form the list holds folders only, a folder selected in it puts its
// name into the name box, and OK chooses the folder the box names.
//
// OK opens a folder that the name names (or that is selected in the list while the list has
// the focus), filters the list by a pattern ("*.txt"), and otherwise checks the file as the
// setup asks (the folder exists, the file exists, the folder can be written, the file is not
// read-only, the user agrees to replace it), each refusal said in a message box over the frame
// that keeps the dialog open, and offers it to the host. A double click on a folder opens it,
// on a file chooses it; Backspace in the list goes up one level and F5 reads the folder again.
#pragma once

#include "platform/user/UserTypes.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct tagDRAWITEMSTRUCT;

namespace qvmfc {

// One file type of the type box: its name and its patterns ("*.doc;*.dot").
struct FileDialogType {
    std::u16string name, pattern;
};

// What a route of the dialog adds to the frame.
class FileDialogHost {
public:
    virtual ~FileDialogHost();
    // The frame is about to show the folder; false keeps the one shown.
    virtual bool FolderChanging(const std::u16string& folder) = 0;
    virtual void FolderChanged() = 0;
    // The list's selection changed (a file's name is then in the name box).
    virtual void SelectionChanged() = 0;
    virtual void TypeChanged() = 0;
    // Asked before the question whether to replace an existing file: 0 ask it, 1 replace
    // without asking, 2 refuse the name.
    virtual int Overwrite(const std::u16string& path);
    // The checked choice of a file; true ends the dialog with it, false keeps it open.
    virtual bool Choose(const std::u16string& path, size_t nameAt) = 0;
    virtual void Cancel() = 0;
    // A message of the frame it does not take itself (CDM_*, the host's own controls): true
    // with *result when the host took it.
    virtual bool FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

class FileDialogFrame {
public:
    struct Setup {
        bool open = true;
        std::u16string title;
        std::u16string okLabel;       // "&Open" or "&Save" when empty
        std::u16string fileNameLabel; // "File &name:" when empty
        std::vector<FileDialogType> types;
        int typeIndex = 1; // 1-based; out of range: the first
        std::u16string defExt; // without its dot; added to a name without an extension
        bool typeExtension = false; // the selected type's own extension before defExt
        bool validate = true;
        bool pathMustExist = false;
        bool fileMustExist = false;
        bool overwritePrompt = false;
        bool noReadOnlyReturn = false; // a read-only file is refused for saving
        bool testWritable = true;      // saving into a folder that cannot be written is refused
        bool readOnlyBox = false;      // "Open as &read-only"
        bool readOnlyChecked = false;
        // The folder browser's form: folders only, OK chooses the folder the name box names
        // (the one shown when it is empty), and the instruction in place of the type box.
        bool foldersOnly = false;
        std::u16string instruction;
    };

    FileDialogFrame(FileDialogHost& host, Setup setup);
    ~FileDialogFrame();
    FileDialogFrame(const FileDialogFrame&) = delete;
    FileDialogFrame& operator=(const FileDialogFrame&) = delete;

    // Makes the hidden frame and its controls, owned by owner; false when it cannot be made.
    bool Create(HWND owner);
    HWND Window() const { return m_frame; }
    HWND Item(int id) const;
    // Shows and activates the frame, with the focus in the name box.
    void Show();

    // Shows the folder (a name as the name box takes it); false when it is not a folder or
    // the host refuses it, and the folder shown stays.
    bool Navigate(const std::u16string& path, bool notify);
    const std::u16string& Folder() const { return m_folder; }
    bool GoUp();
    // Reads the folder again.
    void Refresh();

    // 1-based; 0 without types. An index out of range is ignored.
    int TypeIndex() const { return m_typeIndex; }
    void SelectType(int index1, bool notify);

    std::u16string NameText() const;
    void SetNameText(const std::u16string& text);
    // The full path in Windows form that a name as the name box takes it names; empty for an
    // empty name.
    std::u16string Resolve(const std::u16string& typed) const;
    void SetDefExt(std::u16string ext) { m_setup.defExt = std::move(ext); }
    bool ReadOnlyChecked() const;

    // OK: see the header comment.
    void PressOk();

    // A control of the host's own in a row below the type box (the frame grows to hold it),
    // after those added before; null when it cannot be made.
    HWND AddControl(const char16_t* cls, const std::u16string& text, DWORD style, int id, int width);

    // Makes the client area this large (growing only as the setup needs, not as the user
    // sizes it): the controls keep their places, and the size is the least the user can make.
    void GrowClientTo(int width, int height);

    // The list's rows: folders as "name\".
    std::vector<std::u16string> ListedForTesting() const;

private:
    struct Entry {
        std::u16string name;
        bool folder = false;
        unsigned long long size = 0;
        std::time_t modified = 0;
    };

    static LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void FillList();
    void FillLookIn();
    void OnListCommand(WORD code);
    void DrawEntry(const tagDRAWITEMSTRUCT& dis) const;
    const Entry* Selected() const;
    void GrowBy(int height);
    // The client size and the controls' places that sizing starts from: the dialog as it was
    // made. Layout moves and widens the controls by what the client area has grown since.
    void Rebase();
    void Layout();
    bool CheckChoice(std::u16string full, size_t nameAt);
    int Ask(const std::u16string& text, UINT type) const;

    FileDialogHost& m_host;
    Setup m_setup;
    HWND m_frame = nullptr;
    std::u16string m_folder;
    std::u16string m_pattern; // a pattern typed into the name box, over the type's
    int m_typeIndex = 0;
    std::vector<Entry> m_entries;
    std::vector<std::u16string> m_lookIn; // the look-in box's folders, by item data
    int m_extraX = 0;                     // where the next control of the host goes
    int m_extraTop = 0;                   // the host's row; 0 until it has one
    SIZE m_baseSize{};
    std::vector<std::pair<HWND, RECT>> m_based;
    bool m_suspendLayout = false;
};

} // namespace qvmfc
