// The language list over the default volume with language files added: the
// names from their first lines, the current language selected, and ENTER
// choosing one, which the transmitter settings then save.
#include "config/language.h"
#include "gui/page_volume.h"

namespace {

using sim::Button;

// Adds language files to the default volume and checks how the language page lists, selects and
// stores them. SetUp writes the files first and then loads the transmitter settings, so a choice
// made later is a change that the save has to write. The stored language is a position in the
// list, with English as 0 and the files following in the order they were added.
class LanguagePage : public qvtest::PageVolume {
  protected:
    void SetUp() override {
        PageVolume::SetUp();
        // The three leading bytes are the UTF-8 byte order mark, which must not show in the name.
        put("language/lang.de", "\xEF\xBB\xBF" "Deutsch\n");
        // This line holds no name, so the file is listed as Unknown but can still be chosen.
        put("language/lang.fr", ":\n");
        put("language/notes.txt", "not a language\n");
        // An upper-case file name and a missing line end must not keep a language out.
        put("language/LANG.IT", "Italiano");
        CONFIG_LoadTx();
    }
};

TEST_F(LanguagePage, ListsEnglishAndEachLanguageFileByItsFirstLine) {
    open(PAGEID_LANGUAGE);
    EXPECT_EQ(line(0).substr(0, 19), qvtest::glyphs("Press ENT to change"));
    const char* names[] = {"]English", "Deutsch", "Unknown", "Italiano"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line(i + 1).substr(0, strlen(names[i])), qvtest::glyphs(names[i])) << i;
    EXPECT_EQ(line(5), std::string(24, ' ')) << "the text file is no language";
}

TEST_F(LanguagePage, EnterChoosesTheRowReturnsAndTheChoiceLandsInTxIni) {
    open(PAGEID_LANGUAGE);
    tap(Button::Down);
    tap(Button::Down);
    tap(Button::Enter);
    EXPECT_EQ(Transmitter.language, 2);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    // The leading line break keeps a longer key that ends in the same word from matching.
    EXPECT_NE(volume_.type("tx.ini").find("\nlanguage=2\n"), std::string::npos) << volume_.type("tx.ini");
    open(PAGEID_LANGUAGE);
    EXPECT_EQ(line(3).substr(0, 8), qvtest::glyphs("]Unknown")) << "the current language is selected";
}

TEST_F(LanguagePage, ALanguagePastTheFirstScreenIsShownSelected) {
    char file[] = "language/lang.00", name[] = "L00\n";
    for (int i = 0; i < 12; ++i) {
        // Characters 14 and 15 of the path are its two digits, as are 1 and 2 of the name: i = 11
        // gives lang.11 and L11.
        file[14] = name[1] = static_cast<char>('0' + i / 10);
        file[15] = name[2] = static_cast<char>('0' + i % 10);
        put(file, name);
    }
    Transmitter.language = 15;  // lang.de, lang.fr, LANG.IT, then lang.00 to lang.11
    open(PAGEID_LANGUAGE);
    EXPECT_EQ(line(11).substr(0, 4), qvtest::glyphs("]L11")) << qvtest::screen_text();
    tap(Button::Enter);
    EXPECT_EQ(static_cast<int>(Transmitter.language), 15) << "ENTER keeps the language shown selected";
}

}  // namespace
