#include "support/qvspell/Grammarer.h"
#include "support/qvspell/Hyphen.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/SpelThes.h"
#include "support/qvspell/Speller.h"
#include "support/qvspell/internal/Thesaurus.h"

#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Contains(const std::vector<std::u16string>& v, const std::u16string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class QvSpell : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IsSpelDictAvailable(langEnglishUS) || !IsSpelDictAvailable(langGerman))
            GTEST_SKIP() << "hunspell-en-us and hunspell-de-de are needed";
        m_dir = fs::temp_directory_path() / ("qv_qvspell_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        qvspell::SetThesaurusModuleForTesting(u"thesaurus.dll");
        CSpeller().setDictionaryFolder(nullptr);
        fs::remove_all(m_dir);
    }
    std::u16string Path(const char* name) const { return qvwin::FromUtf8((m_dir / name).string()); }

    fs::path m_dir;
};

TEST_F(QvSpell, SpellsWordsWithSuggestions)
{
    CSpeller speller;
    SpellResult teh = speller.spellWord({u"teh", langEnglishUS});
    EXPECT_EQ(teh.kind, 1);
    EXPECT_TRUE(Contains(teh.suggestions, u"the"));
    struct Case {
        const char16_t* word;
        int16_t language;
        int kind;
    } cases[] = {
        {u"the", langEnglishUS, 0},   {u"The", langPrimary, 0},       {u"", langEnglishUS, 0},
        {u"teh", langNone, 0},        {u"Häuser", langEnglishUS, 1},  {u"Häuser", langGerman, 0},
        {u"Straße", langGerman, 0},   {u"hosue", langGerman, 1},      {u"teh", langSwedish + 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(speller.spellWord({c.word, static_cast<ELanguage>(c.language)}).kind, c.kind)
            << qvwin::ToUtf8(c.word) << " in " << c.language;
    // Switching the primary language switches what language 0 means.
    speller.setPrimarySpellLanguage(langGerman);
    EXPECT_EQ(speller.getSpellLanguage(), langGerman);
    EXPECT_EQ(speller.spellWord({u"Häuser", langPrimary}).kind, 0);
    EXPECT_EQ(speller.spellWord({u"houses", langPrimary}).kind, 1);
    speller.setPrimarySpellLanguage(langEnglishUS);
}

TEST_F(QvSpell, LanguagesAndAvailability)
{
    EXPECT_EQ(IsSpelDictAvailable(langNone), 0);
    EXPECT_EQ(IsSpelDictAvailable(99), 0);
    const auto names = CSpeller().enumSpellLanguages();
    ASSERT_EQ(names.size(), size_t(kSpellLanguageCount + 1));
    EXPECT_EQ(names[0], u"");
    EXPECT_EQ(names[langEnglishUS], u"English (US)");
    EXPECT_EQ(names[langGerman], u"German");
    for (size_t n = 1; n < names.size(); ++n)
        EXPECT_EQ(names[n].empty(), IsSpelDictAvailable(int16_t(n)) == 0);

    struct Lang : CSpellCurrentLanguage {
        UINT id = 0;
        UINT GetCurrentLanguage() override { return id; }
    } ui;
    spell_langid = &ui;
    for (auto [id, expected] : {std::pair<UINT, int16_t>{0x0407, langGerman}, {0x0C07, langGerman},
                                {0x0809, langEnglishUK}, {0x1009, langEnglishUS}, {0x0411, 0}}) {
        ui.id = id;
        EXPECT_EQ(GetDefaultLang(), expected) << std::hex << id;
    }
    spell_langid = nullptr;
}

TEST_F(QvSpell, UserDictionaryLastsIntoANewSession)
{
    const std::u16string dict = Path("sub/user.lex");
    {
        CSpeller speller;
        speller.setUserDictionaryName(dict.c_str());
        EXPECT_EQ(speller.spellWord({u"Qvorvantix", langEnglishUS}).kind, 1);
        EXPECT_TRUE(speller.addWordToUserDictionary({u"Qvorvantix", langEnglishUS}));
        EXPECT_EQ(speller.spellWord({u"Qvorvantix", langEnglishUS}).kind, 0);
    }
    CSpeller again;
    again.setUserDictionaryName(dict.c_str());
    EXPECT_EQ(again.spellWord({u"Qvorvantix", langEnglishUS}).kind, 0);
    again.setUseUserDictionary(FALSE);
    EXPECT_EQ(again.spellWord({u"Qvorvantix", langEnglishUS}).kind, 1);
    // A user dictionary that cannot be written is reported; the word still counts.
    std::ofstream(m_dir / "file") << "x";
    CSpeller blocked;
    const std::u16string bad = Path("file/user.lex");
    blocked.setUserDictionaryName(bad.c_str());
    EXPECT_FALSE(blocked.addWordToUserDictionary({u"Zyxwvut", langEnglishUS}));
    EXPECT_EQ(blocked.spellWord({u"Zyxwvut", langEnglishUS}).kind, 0);
}

TEST_F(QvSpell, DictionaryFolderComesFirst)
{
    std::ofstream(m_dir / "en_US.aff") << "SET UTF-8\n";
    std::ofstream(m_dir / "en_US.dic") << "1\nzorkmid\n";
    CSpeller speller;
    const std::u16string folder = qvwin::FromUtf8(m_dir.string());
    speller.setDictionaryFolder(folder.c_str());
    EXPECT_EQ(speller.spellWord({u"zorkmid", langEnglishUS}).kind, 0);
    EXPECT_EQ(speller.spellWord({u"the", langEnglishUS}).kind, 1);
    speller.setDictionaryFolder(nullptr);
    EXPECT_EQ(speller.spellWord({u"the", langEnglishUS}).kind, 0);
}

TEST_F(QvSpell, HyphenationPositionsOneBytePerCharacter)
{
    CHyphen hyphen;
    CLanguageOptions options;
    options.language = langEnglishUS;
    ASSERT_EQ(hyphen.ChangeLanguage(options), 1);
    ASSERT_EQ(hyphen.IsInitialized(), 1);
    const std::u16string word = u"hyphenation";
    std::vector<BYTE> positions(word.size() + 1, 0xEE);
    ASSERT_EQ(hyphen.GetHyphenatePositionsForWord(word.c_str(), positions.data()), 1);
    // hy-phen-ation: a hyphen may stand before "p" and before "a".
    EXPECT_EQ(positions, (std::vector<BYTE>{0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    // Capitals hyphenate like small letters.
    ASSERT_EQ(hyphen.GetHyphenatePositionsForWord(u"Hyphenation", positions.data()), 1);
    EXPECT_EQ(positions[2], 2);

    options.language = langNone; // the user interface's language, else English
    EXPECT_EQ(hyphen.ChangeLanguage(options), 1);
    options.language = 99;
    EXPECT_EQ(hyphen.ChangeLanguage(options), 0);
    EXPECT_EQ(hyphen.IsInitialized(), 0);
    std::fill(positions.begin(), positions.end(), 0xEE);
    EXPECT_EQ(hyphen.GetHyphenatePositionsForWord(word.c_str(), positions.data()), 0);
    EXPECT_EQ(positions, std::vector<BYTE>(word.size() + 1, 0));
}

// A text provider over a list of words, recording what the session asks of it.
class ListProvider final : public CSpellTextProviderBase {
public:
    ListProvider(std::vector<std::u16string> words, std::vector<std::string>& log, bool& destroyed)
        : m_words(std::move(words)), m_log(log), m_destroyed(destroyed)
    {
    }
    ~ListProvider() override { m_destroyed = true; }
    bool StartCheck() override
    {
        m_log.push_back("start");
        return !m_words.empty();
    }
    bool ReturnToStart() override
    {
        m_log.push_back("return");
        return true;
    }
    int GetNextWord(SpellItem& item) override
    {
        if (m_next >= m_words.size())
            return 1;
        item = {m_words[m_next++].c_str(), langPrimary};
        return 0;
    }
    bool ReplaceWord(const SpellItem& r) override
    {
        m_log.push_back("replace " + qvwin::ToUtf8(m_words[m_next - 1]) + "->" + qvwin::ToUtf8(r.text));
        return true;
    }
    bool ReplaceAll(const SpellItem& r) override
    {
        m_log.push_back("replace all ->" + qvwin::ToUtf8(r.text));
        return true;
    }
    bool DeleteWord(const SpellItem&) override
    {
        m_log.push_back("delete " + qvwin::ToUtf8(m_words[m_next - 1]));
        return true;
    }

private:
    std::vector<std::u16string> m_words;
    size_t m_next = 0;
    std::vector<std::string>& m_log;
    bool& m_destroyed;
};

class RecordingPane final : public CSpellUIProviderBase {
public:
    explicit RecordingPane(std::vector<std::string>& log) : m_log(log) {}
    void onWrongWord(const SpellItem& item, const SpellResult& result) override
    {
        m_log.push_back("wrong " + qvwin::ToUtf8(item.text) + (Contains(result.suggestions, u"the") ? " (the)" : ""));
    }
    void setSpeller(CSpeller* speller) override { m_speller = speller; }
    void beginSpell() override { m_log.push_back("begin"); }
    void endSpell() override { m_log.push_back("end"); }

    CSpeller* m_speller = nullptr;

private:
    std::vector<std::string>& m_log;
};

TEST_F(QvSpell, SessionWalksTheProviderAndCarriesOutActions)
{
    std::vector<std::string> log;
    bool destroyed = false;
    CSpeller speller;
    RecordingPane pane(log);
    pane.setSpeller(&speller);
    speller.addUIProvider(&pane);
    EXPECT_FALSE(speller.beginSpell()); // no provider yet
    speller.setTextProvider(new ListProvider({u"A", u"teh", u"cat", u"wrod", u"sat", u"wrod", u"qzx", u"teh"}, log,
                                             destroyed));
    ASSERT_TRUE(speller.beginSpell());
    EXPECT_TRUE(speller.isInSpell());
    speller.doSpell();
    speller.change({u"the", langPrimary});
    speller.doSpell();
    speller.ignoreAll({u"wrod", langPrimary}); // the second "wrod" is not reported
    speller.doSpell();
    speller.changeAll({u"quiz", langPrimary});
    speller.doSpell();
    speller.del({u"", langPrimary});
    speller.doSpell(); // the end of the text ends the session
    EXPECT_FALSE(speller.isInSpell());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(speller.getTextProvider(), nullptr);
    const std::vector<std::string> expected = {
        "start", "begin", "wrong teh (the)", "replace teh->the", "wrong wrod", "wrong qzx", "replace all ->quiz",
        "wrong teh (the)", "delete teh", "return", "end"};
    EXPECT_EQ(log, expected);

    // Ending early returns the provider to its start and destroys it too.
    log.clear();
    destroyed = false;
    speller.setTextProvider(new ListProvider({u"qzx", u"fine"}, log, destroyed));
    ASSERT_TRUE(speller.beginSpell());
    speller.doSpell(); // "qzx" is in the change list now: replaced without asking
    EXPECT_FALSE(speller.isInSpell());
    EXPECT_EQ(log, (std::vector<std::string>{"start", "begin", "replace qzx->quiz", "return", "end"}));
    speller.removeUIProvider(&pane);
}

TEST_F(QvSpell, ThesaurusThroughTheEngineExports)
{
    qvspell::SetThesaurusModuleForTesting(u"thesaurus_test.dll");
    CSpeller speller;
    const std::u16string folder = qvwin::FromUtf8(m_dir.string());
    speller.setDictionaryFolder(folder.c_str());
    EXPECT_EQ(IsThesDictAvailable(langEnglishUS), 0); // no data file in the folder yet
    std::ofstream(m_dir / "qvthes_en_US.dat") << "data";
    ASSERT_EQ(IsThesDictAvailable(langEnglishUS), 1);
    EXPECT_EQ(IsThesDictAvailable(langGerman), 0);

    CLanguageOptions options;
    options.language = langEnglishUS;
    CSpelThes thes(options, nullptr);
    EXPECT_EQ(thes.GetDlg(), nullptr);
    std::u16string word = u"big";
    EXPECT_EQ(thes.ThessCheckWord(word, POINT{0, 0}), 0); // the dialog answers Cancel by default
    EXPECT_EQ(word, u"big");
    HeadlessScriptSetForTesting({{u"Thesaurus", IDOK, {}}, {u"Thesaurus", IDOK, {{1, u"great"}}}});
    EXPECT_EQ(thes.ThessCheckWord(word, POINT{0, 0}), 1);
    EXPECT_EQ(word, u"large");
    word = u"big";
    EXPECT_EQ(thes.ThessCheckWord(word, POINT{0, 0}), 1);
    EXPECT_EQ(word, u"great");
}

// The engine and English data file the build makes, found in the program's folder.
TEST_F(QvSpell, ThesaurusOfTheBuild)
{
    if (!fs::exists(std::string(QV_BIN_DIR) + "/qvthes_en_US.dat") || !fs::exists(std::string(QV_BIN_DIR) + "/libthesaurus.so"))
        GTEST_SKIP() << "the thesaurus engine or its English file is not built";
    ASSERT_EQ(IsThesDictAvailable(langEnglishUS), 1);
    std::vector<std::u16string> synonyms;
    ASSERT_TRUE(qvspell::LookUpSynonyms(langEnglishUS, u"big", synonyms));
    EXPECT_NE(std::find(synonyms.begin(), synonyms.end(), u"large"), synonyms.end());
    ASSERT_TRUE(qvspell::LookUpSynonyms(langEnglishUS, u"happiest", synonyms));
    EXPECT_EQ(synonyms, (std::vector<std::u16string>{u"happy"}));
}

class SentenceSource final : public CSpelThes {
public:
    SentenceSource() : CSpelThes(CLanguageOptions{}, nullptr) {}
    int GetNextSpellSentence(std::u16string& text) override
    {
        if (m_left == 0)
            return 0;
        text = u"A sentence.";
        --m_left;
        return 1;
    }
    int m_left = 3;
};

TEST_F(QvSpell, GrammarFindsNoErrors)
{
    SentenceSource source;
    EXPECT_EQ(source.GrammarCheck(), 1);
    EXPECT_EQ(source.m_left, 0);

    struct Pane : CGrammarUIProviderBase {
        std::vector<std::string> log;
        CGrammarer* grammarer = nullptr;
        void onGrammarErrors(GrammarItemBase*, const GrammarErrors&) override { log.push_back("errors"); }
        void setGrammarer(CGrammarer* g) override { grammarer = g; }
        bool onBeginCheck() override
        {
            log.push_back("begin");
            return true;
        }
        bool onEndCheck() override
        {
            log.push_back("end");
            return true;
        }
    } pane;
    CGrammarer grammarer;
    grammarer.addUIProvider(&pane);
    EXPECT_EQ(pane.grammarer, &grammarer);
    grammarer.doCheck();
    EXPECT_FALSE(grammarer.isInCheck());
    EXPECT_EQ(pane.log, (std::vector<std::string>{"begin", "end"}));
    GrammarErrors errors;
    EXPECT_TRUE(errors.isCorrect());
    GrammarItem item(u"text");
    EXPECT_EQ(item.getText(), u"text");
}

} // namespace
