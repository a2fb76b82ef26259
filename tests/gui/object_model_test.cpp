// The widget list: selection order and wrap, key routing, removal and the
// refresh that sends only dirty widgets to the chip.
#include "gui/gui_fixture.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// Storage outlives the tests: the toolkit keeps pointers into it.
guiLabel_t title, value_label;
guiButton_t first, hidden, last;
guiTextSelect_t select;
guiDialog_t dialog;
int value;
int notified;
guiObject_t* notified_obj;
// Set to 0xff before a dialog is tried; the dialogs here report 0 or 1, so 0xff left over means
// the callback never ran.
u8 closed_state;

// The value callback of the select: it steps `value` by `dir` within 0 to 10 and returns the text
// to show. The text is static because the caller reads it after the return.
const char* value_text(guiObject_t*, int dir, void*) {
    value = GUI_TextSelectHelper(value, 0, 10, static_cast<s8>(dir), 1, 5, nullptr);
    static char text[8];
    // Only the last digit is shown, so 10 would read as 0; the tests stay between 2 and 7.
    text[0] = static_cast<char>('0' + value % 10);
    text[1] = 0;
    return text;
}
// Does nothing, but a label given a press callback can be selected, which the title, without one,
// cannot.
void pressed(guiObject_t*, s8, const void*) {}
void notify(guiObject_t* obj) {
    ++notified;
    notified_obj = obj;
}
void dialog_closed(u8 state, void*) { closed_state = state; }

// The widgets are created in the order of the walk: title, first, select, hidden, value_label,
// last. Adding or moving one changes the neighbours and the counts of moves that the tests expect.
class ObjectModel : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        value = 3;
        notified = 0;
        closed_state = 0xff;
        const LabelDesc& d = Display.font[LABEL_STYLE_DEFAULT];
        GUI_CreateLabelBox(&title, 0, 0, 24, 1, &d, nullptr, nullptr, "Title");  // not selectable
        GUI_CreateButtonPlateText(&first, 1, 2, 6, 1, &d, nullptr, nullptr, "First");
        GUI_CreateTextSelectPlate(&select, 10, 2, 4, 1, &d, nullptr, value_text, nullptr);
        GUI_CreateButtonPlateText(&hidden, 1, 4, 6, 1, &d, nullptr, nullptr, "Hidden");
        GUI_SetHidden(&hidden.header, 1);
        GUI_CreateLabelBox(&value_label, 1, 6, 8, 1, &d, nullptr, pressed, "Label");
        GUI_CreateButtonPlateText(&last, 1, 8, 6, 1, &d, nullptr, nullptr, "Last");
        // Reading the screen here also brings the display up to date, so each test starts with
        // nothing left to send.
        qvtest::screen();
    }
    // The box covers columns 1 to 22 of rows 1 to 10: every widget of the page but the title on
    // row 0.
    void open_dialog(DialogType type) {
        GUI_CreateDialog(&dialog, 1, 1, 22, 10, nullptr, nullptr, dialog_closed, type, const_cast<char*>("Sure?"));
    }
};

TEST_F(ObjectModel, DownAndUpWalkTheSelectableVisibleWidgetsAndWrap) {
    struct Row {
        const char* name;
        guiObject_t* from;
        bool down;
        guiObject_t* to;
    } rows[] = {
        {"down from nothing", nullptr, true, &first.header},
        {"up from nothing", nullptr, false, &first.header},
        {"down skips the hidden button", &value_label.header, true, &last.header},
        {"down to the text select", &first.header, true, &select.header},
        {"down from the last wraps", &last.header, true, &first.header},
        {"up from the first wraps", &first.header, false, &last.header},
        {"up skips the hidden button", &value_label.header, false, &select.header},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        objSELECTED = r.from;
        // With nothing selected both directions ask for the next widget, so the two rows from
        // nothing expect the first button.
        EXPECT_EQ(r.down || !r.from ? GUI_GetNextSelectable(r.from) : GUI_GetPrevSelectable(r.from), r.to);
    }
}

TEST_F(ObjectModel, NavigationMovesOnReleaseAndExitClearsTheSelection) {
    GUI_SelectionNotify(notify);
    tap(Button::Down);
    EXPECT_EQ(GUI_GetSelected(), &first.header);
    // The plate is six cells and the text five. The mark takes column 1 and pushes the text one
    // cell right; without the selection the text starts at column 1 again.
    EXPECT_EQ(line(2).substr(1, 6), "]First") << "the selection mark";
    tap(Button::Down);
    EXPECT_EQ(GUI_GetSelected(), &select.header);
    tap(Button::Up);
    EXPECT_EQ(GUI_GetSelected(), &first.header);
    tap(Button::Exit);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(notified_obj, nullptr);
    // Three moves and the clearing by EXIT, which passes a null widget.
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(line(2).substr(1, 6), "First ");
}

// From no selection the four moves are first, select, value_label and last; the hidden button is
// passed over. One repeat more would wrap to the first.
TEST_F(ObjectModel, HoldingDownRepeatsAfterHalfASecond) {
    hold(Button::Down, 720);  // repeats after 500, 600 and 700 ms, then the release
    EXPECT_EQ(GUI_GetSelected(), &last.header) << "four moves";
}

TEST_F(ObjectModel, LeftAndRightReachOnlyATextSelect) {
    GUI_SetSelected(&select.header);
    tap(Button::Right);
    EXPECT_EQ(value, 4);
    tap(Button::Left);
    tap(Button::Left);
    EXPECT_EQ(value, 2);
    // The plate covers columns 10 to 13, so the marks stand just outside it, at 9 and 14.
    EXPECT_EQ(line(2).substr(9, 6), "[2   ]") << "values change, ENTER does nothing";
    GUI_SetSelected(&first.header);
    tap(Button::Right);
    EXPECT_EQ(value, 2);
}

// Two filters are checked: a widget must be marked for redrawing to be drawn at all, and of what
// is drawn only cells that differ from the screen go out.
TEST_F(ObjectModel, ARefreshSendsOnlyTheCellsThatChanged) {
    EXPECT_EQ(transfers_of_refresh(), 0u) << "nothing dirty, nothing sent";
    _GUI_Redraw(&first.header);  // transparent: its box blanked, then its text
    _GUI_Redraw(&value_label.header);
    EXPECT_EQ(transfers_of_refresh(), 0u) << "redrawn as the screen already shows them";

    // Changing the variable marks nothing by itself; the redraw call makes the select ask
    // value_text again.
    value = 7;
    _GUI_Redraw(&select.header);
    sim::Ia9211& chip = board().display;
    chip.keep_frames(true);
    chip.clear_frames();
    GUI_RefreshScreen();
    // The address is column plus 32 per row: column 10 of row 2 is 74. The 0x07 in the burst is
    // the new digit.
    const std::vector<std::vector<uint8_t>> digit = {{0x88, 10 + 2 * 32}, {0xC2, 0x07, 0x7F}};
    EXPECT_EQ(chip.frames(), digit) << "the changed digit alone, one address and one burst";
    chip.keep_frames(false);

    GUI_SetSelected(&select.header);
    // One address and one burst: the marks at columns 9 and 14 go out together with the four cells
    // between them.
    EXPECT_EQ(transfers_of_refresh(), 2u) << "both marks in one burst";
    EXPECT_EQ(line(2).substr(9, 6), "[7   ]");
}

TEST_F(ObjectModel, AFullRedrawSendsOnlyWhatDiffersFromTheScreenBefore) {
    sim::Ia9211& chip = board().display;
    GUI_DrawScreen();
    const auto before = qvtest::screen();
    chip.keep_frames(true);
    chip.clear_frames();
    GUI_DrawScreen();
    EXPECT_TRUE(chip.frames().empty()) << "the same screen again: nothing sent";

    // The frames need no clearing here, since the check above found none.
    GUI_RemoveObj(&last.header);  // the page rebuilt without its last button
    GUI_RefreshScreen();
    // Address 1 + 8 * 32 in the address command.
    const std::vector<std::vector<uint8_t>> blanked = {{0x89, 0x01}, {0xC2, 0x10, 0x10, 0x10, 0x10, 0x7F}};
    // The address is 257, or 0x101, which no longer fits one byte: the low byte is 0x01 and the
    // ninth bit turns the 0x88 of row 2 into 0x89. The four 0x10 are the blanked cells.
    EXPECT_EQ(chip.frames(), blanked) << "only the four cells of \"Last\"";
    chip.keep_frames(false);
    auto after = before;
    after[8] = std::string(24, ' ');
    EXPECT_EQ(qvtest::screen(), after);
}

TEST_F(ObjectModel, HidingErasesAndShowingRedraws) {
    EXPECT_EQ(line(8).substr(1, 4), "Last");
    GUI_SetHidden(&last.header, 1);
    EXPECT_EQ(line(8), std::string(24, ' '));
    // The walk passes the end of the list and the title, which cannot be selected, and comes to
    // the first button.
    EXPECT_EQ(GUI_GetNextSelectable(&value_label.header), &first.header) << "hidden is not selectable";
    GUI_SetHidden(&last.header, 0);
    EXPECT_EQ(line(8).substr(1, 4), "Last");
}

TEST_F(ObjectModel, RemovingTheSelectionLeavesNoneWithoutTellingThePage) {
    GUI_SelectionNotify(notify);
    GUI_SetSelected(&last.header);
    // Selecting the button has already called notify, so the count starts again before the
    // removal.
    notified = 0;
    GUI_RemoveObj(&last.header);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(line(8), std::string(24, ' ')) << "the rest redrawn on a cleared screen";
}

TEST_F(ObjectModel, RemovingEverythingClearsTheScreenAtTheNextRefresh) {
    GUI_RemoveAllObjects();
    for (const std::string& l : qvtest::screen()) EXPECT_EQ(l, std::string(24, ' '));
}

// The title is still the head when it is created a second time. The list must then hold the title
// alone, with the old widgets and the selection dropped, and take new widgets after it.
TEST_F(ObjectModel, CreatingTheHeadAgainRestartsTheList) {
    GUI_SetSelected(&last.header);
    GUI_CreateLabelBox(&title, 0, 0, 24, 1, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr, "Again");
    // A title linked to itself would make any walk of the list endless. The link is cut before the
    // assertion, because a failed ASSERT leaves the test at once and the teardown still walks the
    // list.
    const bool self_linked = title.header.next == &title.header;
    if (self_linked) title.header.next = nullptr;  // so that the teardown's walk ends
    ASSERT_FALSE(self_linked);
    EXPECT_EQ(objHEAD, &title.header);
    EXPECT_EQ(GUI_GetSelected(), nullptr) << "the selection was dropped with the list";
    GUI_CreateButtonPlateText(&first, 1, 3, 6, 1, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr, "New");
    EXPECT_EQ(title.header.next, &first.header);
    const std::vector<std::string> s = qvtest::screen();
    EXPECT_EQ(s[0].substr(0, 5), "Again");
    EXPECT_EQ(s[3].substr(1, 3), "New");
    EXPECT_EQ(s[8], std::string(24, ' ')) << "the dropped widgets are gone from the screen";
}

TEST_F(ObjectModel, AModalDialogTakesTheKeysAndKeepsThePageUnderItUndrawn) {
    GUI_SetSelected(&first.header);
    open_dialog(dtOkCancel);
    EXPECT_TRUE(qvtest::dialog_shows("Sure?"));
    // but1 is Ok and but2 is Cancel. DOWN from Cancel wraps to Ok, and DOWN again returns to
    // Cancel.
    EXPECT_EQ(GUI_GetSelected(), &dialog.but2.header) << "Cancel first";
    _GUI_Redraw(&title.header);
    // The title lies outside the dialog's box, yet it too waits: what counts is its place before
    // the dialog in the list.
    EXPECT_EQ(transfers_of_refresh(), 0u) << "widgets before the dialog are not redrawn";
    tap(Button::Down);
    EXPECT_EQ(GUI_GetSelected(), &dialog.but1.header) << "navigation stays among the dialog's buttons";
    tap(Button::Down);
    EXPECT_EQ(GUI_GetSelected(), &dialog.but2.header);
    tap(Button::Right);
    EXPECT_EQ(value, 3) << "the page's select is out of reach";
}

// State 1 is Ok and 0 is Cancel. EXIT reports 0 where there is a Cancel button, but 1 in a dialog
// with Ok alone.
TEST_F(ObjectModel, DialogButtonsActOnThePressAndReportTheirState) {
    struct Row {
        const char* name;
        DialogType type;
        Button key;
        int downs;
        u8 state;
    } rows[] = {
        {"Ok dialog, EXIT", dtOk, Button::Exit, 0, 1},
        {"Ok/Cancel, EXIT", dtOkCancel, Button::Exit, 0, 0},
        {"Ok/Cancel, ENTER at once", dtOkCancel, Button::Enter, 0, 0},
        {"Ok/Cancel, DOWN to Ok, ENTER", dtOkCancel, Button::Enter, 1, 1},
        {"Cancel dialog, ENTER", dtCancel, Button::Enter, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        closed_state = 0xff;
        open_dialog(r.type);
        taps(Button::Down, r.downs);
        // Pressed and released apart, instead of a tap, so that the state can be read while the
        // key is still down. The release at the end of the row lets the next one begin with a new
        // press.
        board().press(r.key);
        scan_for(100);
        EXPECT_EQ(closed_state, r.state) << "closed on the press";
        EXPECT_EQ(objDIALOG, nullptr);
        board().release(r.key);
        scan_for(100);
    }
}

TEST_F(ObjectModel, ClosingADialogRestoresItsAreaAndThePreviousSelection) {
    GUI_SelectionNotify(notify);
    GUI_SetSelected(&first.header);
    // Counted from before the dialog opens: opening and closing together may notify the page only
    // once.
    notified = 0;
    open_dialog(dtOk);
    // Draws the dialog, so that its cells are really on the screen when the close has to erase
    // them.
    qvtest::screen();
    tap(Button::Enter);
    EXPECT_EQ(GUI_GetSelected(), &first.header);
    EXPECT_EQ(notified, 1);
    const std::vector<std::string> lines = qvtest::screen();
    EXPECT_EQ(lines[0].substr(0, 5), "Title");
    EXPECT_EQ(lines[2].substr(1, 6), "]First");
    EXPECT_EQ(lines[8].substr(1, 4), "Last");
    // No widget of the page lies on row 1, so only erasing the dialog's area can blank it.
    EXPECT_EQ(lines[1], std::string(24, ' '));
}

// A widget removed while the dialog was open is not selected when it closes.
TEST_F(ObjectModel, ClosingADialogSelectsNoWidgetRemovedMeanwhile) {
    GUI_SetSelected(&last.header);
    open_dialog(dtOk);
    GUI_RemoveObj(&last.header);
    // The dialog remembers the selection to give back; removing that widget must clear the memory,
    // or the close would select a widget no longer in the list.
    EXPECT_EQ(previous_selected_obj, nullptr);
    static guiLabel_t again;
    // A selectable widget added meanwhile must not be picked as a substitute either.
    GUI_CreateLabelBox(&again, 1, 10, 8, 1, &Display.font[0], nullptr, pressed, "Again");
    DialogClose(&dialog.header, 1);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    // The second close carries the other state, so a callback run twice would leave 0.
    DialogClose(&dialog.header, 0);
    EXPECT_EQ(closed_state, 1) << "a closed dialog cannot be closed again";
}

// The second dialog opens inside the first one's close callback. The selection it gives back must
// be the page's button, not a button of the dialog just closed.
TEST_F(ObjectModel, ADialogOpenedByTheCloseOfAnotherRestoresTheSelectionItself) {
    static guiDialog_t second;
    GUI_SetSelected(&first.header);
    GUI_CreateDialog(&dialog, 1, 1, 22, 10, nullptr, nullptr,
                     [](u8, void*) {
                         GUI_CreateDialog(&second, 1, 1, 22, 10, nullptr, nullptr, dialog_closed, dtOk,
                                          const_cast<char*>("Second"));
                     },
                     dtOk, const_cast<char*>("First"));
    // The press closes the first dialog and opens the second, so the release of the same tap
    // arrives with the second open and must not close it.
    tap(Button::Enter);
    EXPECT_TRUE(qvtest::dialog_shows("Second"));
    EXPECT_EQ(GUI_GetSelected(), &second.but1.header);
    tap(Button::Enter);
    EXPECT_EQ(closed_state, 1);
    EXPECT_EQ(GUI_GetSelected(), &first.header);
}

// A source select has a further callback, which receives the number of the input that moved. The
// statics can be used in the lambda without a capture.
TEST_F(ObjectModel, InputChangesReachOnlyASelectedSourceSelect) {
    static guiTextSelect_t source;
    static int moved;
    // A static keeps its value when the test is repeated in one run, so it is cleared here.
    moved = 0;
    GUI_CreateTextSourcePlate(&source, 10, 10, 4, 1, &Display.font[0], nullptr, value_text,
                              [](guiObject_t*, int src, int, void*) -> const char* {
                                  moved = src;
                                  return "";
                              },
                              nullptr);
    GUI_SetSelected(&select.header);
    GUI_HandleInput(3, 10000);
    EXPECT_EQ(moved, 0) << "a select without an input callback";
    GUI_SetSelected(&source.header);
    GUI_HandleInput(3, 10000);
    EXPECT_EQ(moved, 3);
}

}  // namespace
