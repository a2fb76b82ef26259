// Translations: the language files are listed; texts are not translated.
#pragma once
#include "common.h"

void CONFIG_ReadLang(u8 idx);
void CONFIG_EnableLanguage(int state);
// The display name of language entry idx (0 English, n the n-th lang* file
// of directory language); 0 when there is no such entry.
int CONFIG_GetLangName(u8 idx, char* name, int size);
// English and the lang* files: the entries there are (at most 255).
int CONFIG_CountLangs(void);
