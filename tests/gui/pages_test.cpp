// The page framework: the welcome page, menus and the page stack behind
// EXIT, refused page changes, quick pages, remembered list positions, and
// the common dialogs as the screen shows them.
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// Each test starts on the welcome page with model 1 cleared. Tests about other pages call
// to_main() first, which uses EXIT to get past it. The helpers press keys on the simulated buttons
// and read the text back off the simulated display, so a test sees what a user would.
class Pages : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        clear_model(1);
        strcpy(Model.name, "Trainer");  // the main page's first line
        // Counted in tenths of a second: 35 keeps the welcome page up for 3.5 s. It has to be set
        // before PAGE_Init() opens that page.
        Transmitter.splash_delay = 35;
        PAGE_Init();
    }
    static void events_for(u32 ms) {
        // One PAGE_Event() per 100 ms of scanning. A time that is no multiple of 100 is rounded
        // up, so 250 gives three rounds.
        for (u32 t = 0; t < ms; t += 100) {
            PAGE_Event();
            scan_for(100);
        }
    }
    static void to_main() {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        tap(Button::Exit);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    }
    // Selects menu row `row` (a menu opens on its first) and opens it.
    static void open_row(int row) {
        // The Downs count from the row selected now, so `row` is the row's index only if the menu
        // stands on its first row. In a menu reopened further down it is an offset from there.
        taps(Button::Down, row);
        tap(Button::Enter);
    }
    // Only the first 20 of the line's 24 columns are compared; the last four are left out.
    static std::string title() { return line(0).substr(0, 20); }
    // The name must have at most 20 characters: the subtraction is unsigned, and a longer one
    // would ask for a huge string and throw.
    static std::string padded(const std::string& s) { return s + std::string(20 - s.size(), ' '); }
};

TEST_F(Pages, StartUpShowsTheWelcomePageUntilItsDelayRunsOut) {
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    EXPECT_EQ(line(4).substr(3, 9), qvtest::glyphs("Quorvanel"));
    EXPECT_EQ(line(7).substr(0, 7), "tazuf7-");
    // 34 rounds stay just under the delay of 35; the 300 ms below bring it to 37, past the end.
    events_for(3400);
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    events_for(300);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(title(), padded("Trainer"));
}

TEST_F(Pages, AKeyLeavesTheWelcomePageAtOnce) {
    tap(Button::Down);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Pages, MenusListTheirPagesForTheMixerModeAndExitReturnsThroughTheStack) {
    to_main();
    tap(Button::Enter);
    EXPECT_EQ(title(), padded("Main menu"));
    const std::vector<std::string> menu = qvtest::screen();
    // The selected row has `]` where the others have a space after the number.
    EXPECT_EQ(menu[1], "1.]Model menu           ");
    EXPECT_EQ(menu[4], qvtest::glyphs("4.About Quorvanel       "));
    // A blank fifth row shows that the menu has four entries.
    EXPECT_EQ(menu[5], std::string(24, ' '));
    open_row(0);
    EXPECT_EQ(title(), padded("Model menu"));
    EXPECT_EQ(line(7), "7.Main page config      ");
    EXPECT_EQ(line(8), std::string(24, ' ')) << "seven pages in the advanced mode";
    // One Down and Enter: the second row, the mixer.
    open_row(1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    // No Down is sent, so Enter opens the row the main menu was left on, which is still its first.
    open_row(0);
    EXPECT_EQ(line(2), "2.]Mixer                ") << "the model menu reopens where it was left";
    // From the remembered second row up to the first, the model page.
    tap(Button::Up);
    tap(Button::Enter);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    // Three pages lie above the main page here: main menu, model menu and model page. A short EXIT
    // would close just the last of them.
    hold(Button::Exit, 600);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "held EXIT goes home from any depth";
    EXPECT_EQ(title(), padded("Trainer"));
}

TEST_F(Pages, TheStandardModeListsItsOwnPagesInAScrollingMenu) {
    Model.mixer_mode = MIXER_STANDARD;
    to_main();
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    EXPECT_NE(line(2).find("Reverse"), std::string::npos);
    EXPECT_NE(line(11).find("11Fail-safe"), std::string::npos) << "the name covers a two-digit number's dot";
    // Down to the end, wherever the menu was left.
    for (int i = 0; i < 16 && line(11).find("]Main") == std::string::npos; ++i) tap(Button::Down);
    // The 19 characters are the two-digit number, the selection mark and the 16 letters of the
    // name; what follows on the line is not compared.
    EXPECT_EQ(line(11).substr(0, 19), "16]Main page config");
}

TEST_F(Pages, AListReopensOnTheRowItWasLeftAt) {
    Model.mixer_mode = MIXER_STANDARD;
    to_main();
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    // From the first row, thirteen Downs go beyond the eleven lines below the title, so the list
    // has scrolled. Comparing whole screens then checks the window's position as well as the
    // selected row.
    taps(Button::Down, 13);
    const std::vector<std::string> left = qvtest::screen();
    tap(Button::Exit);
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    EXPECT_EQ(qvtest::screen(), left);
}

TEST_F(Pages, ARefusedPageChangeLeavesTheStackAsItWas) {
    to_main();
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    PAGE_ShowWarning(nullptr, "Wait");
    // Both the push and the pop are refused while the warning is open. Had the push still left an
    // entry on the stack, or the pop taken one off, the EXITs below would land on other pages.
    PAGE_PushByID(PAGEID_MODEL, 0);
    PAGE_Pop();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    qvtest::close_dialog();
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU) << "no page skipped";
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    // Modal mode refuses a push in the same way. EXIT afterwards must find nothing to go back to
    // and stay on the main page.
    PAGE_SetModal(1);
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_SetModal(0);
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Pages, ASixthPushChangesNothing) {
    to_main();
    const PageID five[] = {PAGEID_MENU, PAGEID_MODELMNU, PAGEID_MODEL, PAGEID_TXMENU, PAGEID_TXCFG};
    // Five pages above the main page fill the stack.
    for (PageID id : five) PAGE_PushByID(id, 0);
    PAGE_PushByID(PAGEID_ABOUT, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    // EXIT reaches the fourth page, so the refused sixth push did not overwrite the fifth entry or
    // move the top of the stack.
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXMENU);
}

TEST_F(Pages, LongUpAndDownCycleTheQuickPagesAllowedInTheMixerMode) {
    // Slot 1 is not set, and the cycle passes over it: Up goes from the timers in slot 0 straight
    // to the channel monitor in slot 2. After the last slot comes the main page, and Down runs the
    // same ring backwards.
    Model.pagecfg2.quickpage[0] = PAGEID_TIMER;
    Model.pagecfg2.quickpage[2] = PAGEID_CHANMON;
    Model.pagecfg2.quickpage[3] = PAGEID_TRIM;
    to_main();
    struct Step {
        Button key;
        PageID lands_on;
    } steps[] = {{Button::Up, PAGEID_TIMER},   {Button::Up, PAGEID_CHANMON}, {Button::Up, PAGEID_TRIM},
                 {Button::Up, PAGEID_MAIN},    {Button::Down, PAGEID_TRIM},  {Button::Down, PAGEID_CHANMON}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lands_on);
        hold(s.key, 1000);
        EXPECT_EQ(PAGE_GetID(), s.lands_on) << "one page for a whole hold";
    }
    Model.mixer_mode = MIXER_STANDARD;
    // The channel monitor is open, so the next slot is the trims page. It is passed over, and the
    // cycle goes on to the main page.
    hold(Button::Up, 600);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "the trims page is not one of the standard mode's";
}

TEST_F(Pages, TheSafetyDialogNamesTheThrottleChannelAndStartsOnceEverySlotIsAccepted) {
    to_main();
    Model.safety[0] = SAFE_MIN;           // the throttle's output channel, Ch3 without a map
    Model.safety[INP_AILERON] = SAFE_ZERO;
    // Source values count 100 to the percent: 5000 is 50%, and -10000 is the -100% that SAFE_MIN
    // asks for.
    raw[SRC_CHANNEL_FIRST + 2] = 5000;
    raw[INP_AILERON] = 3000;
    // With the argument 0 the protocol does not start while a source is unsafe; it waits. The
    // dialog appears only with the PROTOCOL_CheckDialogs() call that follows.
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("Ch3 is 50%,\nsafe value = -100%")) << "at its very first drawing";
    PAGE_PushByID(PAGEID_MENU, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "no page change under the dialog";
    // Enter accepts just the slot on show. The aileron is still at 30%, so the protocol goes on
    // waiting and the next check shows that slot.
    tap(Button::Enter);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("AIL is 30%,\nsafe value = 0%"));
    // The dialog stays open while its source moves, and each check brings the text up to date.
    raw[INP_AILERON] = 4000;
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("AIL is 40%,\nsafe value = 0%"));
    // This was the last unsafe slot, so Enter itself ends the waiting, without another check.
    tap(Button::Enter);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(qvtest::dialog_on_screen());
}

TEST_F(Pages, ASourceSafeByTheTimeOfTheDialogStartsTheProtocolWithoutOne) {
    to_main();
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    raw[INP_THROTTLE] = 0;
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    // The source becomes safe between the start and the first check, before a dialog was drawn.
    raw[INP_THROTTLE] = -10000;
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(qvtest::dialog_on_screen());
}

TEST_F(Pages, TheSafetyDialogClosesByItselfOnceTheSourceIsSafe) {
    to_main();
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    PROTOCOL_Init(0);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("THR is 0%,\nsafe value = -100%"));
    // No key is pressed: the check finds the source at -100%, closes the dialog and ends the
    // waiting.
    raw[INP_THROTTLE] = -10000;
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(qvtest::dialog_on_screen());
    EXPECT_EQ(title(), padded("Trainer"));
}

TEST_F(Pages, TheBindingDialogCountsDownAndEnterStopsBinding) {
    to_main();
    strcpy(Model.name, "Longer model name");
    // The time left is in milliseconds and shown in whole seconds, rounded down: 10500 reads as
    // 10. After 300 ms 10200 are left, still 10; after another 1000 ms 9200 are left, which reads
    // as 9.
    PROTOCOL_SetBindState(10500);
    PAGE_ShowBindingDialog(0);
    // The name is cut to nine characters. The dots are no sign of a cut: the seven letters of
    // "Trainer" get them too.
    EXPECT_TRUE(qvtest::dialog_shows("Binding Longer mo...\nPress ENT to stop\n10 seconds left"));
    run_for(sim::ms(300));
    PAGE_ShowBindingDialog(1);
    EXPECT_EQ(transfers_of_refresh(), 0u) << "the same text is not sent again";
    run_for(sim::ms(1000));
    PAGE_ShowBindingDialog(1);
    EXPECT_TRUE(qvtest::dialog_shows("Binding Longer mo...\nPress ENT to stop\n9 seconds left"));
    tap(Button::Enter);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // The argument 1 updates a dialog that is open but does not open one; 0 opens it.
    PAGE_ShowBindingDialog(1);
    EXPECT_FALSE(qvtest::dialog_on_screen()) << "closed by the user: not reopened";
}

// What a run without a screen learns of the dialogs: each text once as its
// dialog opens and again when it changes.
TEST_F(Pages, DialogTextsGoToTheTracePortAsTheyOpenAndChange) {
    std::vector<std::string> traced;
    sim::mcu().itm.listen([&traced](const std::string& m) { traced.push_back(m); });
    to_main();
    PROTOCOL_SetBindState(5500);
    PAGE_ShowBindingDialog(0);
    // Still 5 seconds, so the text is unchanged and nothing is traced. A second later 4500 ms are
    // left and the new text goes out.
    PAGE_ShowBindingDialog(1);
    run_for(sim::ms(1000));
    PAGE_ShowBindingDialog(1);
    // Closes the binding dialog, so that the warning after it can open.
    tap(Button::Enter);
    PAGE_ShowWarning(nullptr, "Misisng protocol:\nprotocol/SBUS.mod");
    PAGE_ShowWarning(nullptr, "ignored while the first is open");
    EXPECT_EQ(traced, (std::vector<std::string>{"Binding Trainer...\nPress ENT to stop\n5 seconds left",
                                                "Binding Trainer...\nPress ENT to stop\n4 seconds left",
                                                "Misisng protocol:\nprotocol/SBUS.mod"}));
}

TEST_F(Pages, WarningsAreCutAndAreOneAtATime) {
    to_main();
    const std::string text(70, 'w');
    PAGE_ShowWarning(nullptr, text.c_str());
    EXPECT_EQ(strlen(static_cast<const char*>(gui_objs.dialog.cbData)), 63u);
    // Refused, not queued: once the first warning is closed, the battery dialog has to be asked
    // for again.
    PAGE_ShowLowBattDialog();
    EXPECT_FALSE(qvtest::screen_shows("Battery")) << "the first warning stays";
    qvtest::close_dialog();
    PAGE_ShowLowBattDialog();
    EXPECT_TRUE(qvtest::dialog_shows("Battery too low,\ncan't save!"));
}

TEST_F(Pages, TheMissingModulesWarningNamesTheFirstAndHintsAtMore) {
    to_main();
    // One entry per module, null where none is missing. The nulls are passed over, so CC2500 is
    // the first name, and NRF24L01 only adds the dots.
    const char* missing[MAX_MODULES] = {nullptr, nullptr, "CC2500", "NRF24L01", nullptr, nullptr};
    PAGE_ShowModuleDialog(missing);
    EXPECT_TRUE(qvtest::dialog_shows("Missing Modules:\n CC2500 ..."));
}

TEST_F(Pages, ADialogRemovedWithThePageIsNoLongerOpen) {
    to_main();
    PAGE_ShowWarning(nullptr, "First");
    // This takes the dialog away without its button being pressed. If it still counted as open,
    // the second warning would be refused.
    GUI_RemoveAllObjects();
    EXPECT_EQ(PAGE_DialogVisible(), 0);
    PAGE_ShowWarning(nullptr, "Second");
    EXPECT_TRUE(qvtest::dialog_shows("Second"));
}

TEST_F(Pages, TheTelemetryMessageStaysWithinItsBuffer) {
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // A size of 10 holds the nine letters of "Telemetry" and the terminating 0, in bytes 0 to 9.
    // Byte 10 must keep its filler.
    EXPECT_EQ(PAGE_TelemStateCheck(buffer, 10), 0);
    EXPECT_STREQ(buffer, "Telemetry");
    EXPECT_EQ(buffer[10], '#');
    char full[40];
    PAGE_TelemStateCheck(full, sizeof full);
    EXPECT_STREQ(full, "Telemetry\nis not supported");
}

TEST_F(Pages, ATelemetryAlarmStepsBackOnePageButLeavesTheTelemetryPages) {
    to_main();
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    // The alarm closes the model menu, the top page, and the main menu below it shows.
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    for (PageID id : {PAGEID_TELEMCFG, PAGEID_TELEMMON}) {
        PAGE_PushByID(id, 0);
        PAGE_ShowTelemetryAlarm();
        EXPECT_EQ(PAGE_GetID(), id);
        // Back to the main menu, so that both rounds and the check after them start from the same
        // page.
        PAGE_Pop();
    }
    PAGE_ShowWarning(nullptr, "Wait");
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU) << "no page change under a dialog";
}

}  // namespace
