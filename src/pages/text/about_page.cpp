// The about page: where the project lives and which firmware this is.
#include <string.h>

#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "screen/text/lcd.h"
#include "version.h"

// Builds a header, two fixed labels and, from row 5, the version text cut into rows of LCD_WIDTH
// characters. Rows stop at the end of the string or after VERSION_LINES, so a text of LCD_WIDTH +
// 5 characters takes two rows, the second holding the last five.
void PAGE_ShowVersion(guiLabel_t* lines, u16 y, const LabelDesc* desc) {
    const char* rest = QuorvanelVersion;
    for (int i = 0; i < VERSION_LINES && *rest; ++i) {
        GUI_CreateLabelBox(&lines[i], 0, static_cast<u16>(y + i), LCD_WIDTH, 1, desc, nullptr, nullptr, rest);
        const size_t n = strlen(rest);
        rest += n < LCD_WIDTH ? n : LCD_WIDTH;
    }
}

void PAGE_AboutInit(int) {
    PAGE_ShowHeader(PAGE_GetName(PAGEID_ABOUT));
    about_obj& o = gui_objs.u.about;
    const LabelDesc* normal = &Display.font[LABEL_STYLE_DEFAULT];
    GUI_CreateLabelBox(&o.web, 0, 1, 24, 1, normal, nullptr, nullptr, "quorvanel.example.org");
    GUI_CreateLabelBox(&o.title, 0, 4, 24, 1, normal, nullptr, nullptr, "Quorvanel FW version:");
    PAGE_ShowVersion(o.version, 5, &Display.font[LABEL_STYLE_TINY]);
}
