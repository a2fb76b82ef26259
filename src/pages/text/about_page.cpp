// The about page: where the project lives and which firmware this is.
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "version.h"

void PAGE_AboutInit(int) {
    PAGE_ShowHeader(PAGE_GetName(PAGEID_ABOUT));
    about_obj& o = gui_objs.u.about;
    const LabelDesc* normal = &Display.font[LABEL_STYLE_DEFAULT];
    GUI_CreateLabelBox(&o.web, 0, 1, 24, 1, normal, nullptr, nullptr, "quorvanel.example.org");
    GUI_CreateLabelBox(&o.title, 0, 4, 24, 1, normal, nullptr, nullptr, "Quorvanel FW version:");
    GUI_CreateLabelBox(&o.version, 0, 5, 24, 1, &Display.font[LABEL_STYLE_TINY], nullptr, nullptr, QuorvanelVersion);
}
