#pragma once
// Form templates and the picture list as the library stores them, the font
// spec string and the attribute strings the templates carry.
//
// A template ("GUI_FORMTEMPLATE" resource) is a flat run of records: the
// form's, then one per child. A record is 24 bytes of fixed fields followed
// by four zero-terminated UTF-16 strings (class, caption, font spec,
// attributes) and zero fill to the next multiple of 4. The picture list
// ("GUI_PICTUREINFO" 1) is a u16 count and records of four u16.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/winsys/WsGdi.h"

inline constexpr const char* kGuiFormTemplateType = "GUI_FORMTEMPLATE";
inline constexpr const char* kGuiPictureInfoType = "GUI_PICTUREINFO";

struct FormTemplateRecord {
  uint16_t id;
  uint16_t childCount;
  uint16_t x;
  uint16_t y;
  uint16_t width;
  uint16_t height;
  uint16_t backPictureId;
  uint16_t pictureId;
  uint32_t backColor;  // ARGB
  uint32_t textColor;  // ARGB
  // followed by the four strings
};
static_assert(sizeof(FormTemplateRecord) == 24, "the stored layout");

struct PictureInfoRecord {
  uint16_t bitmapId;
  uint16_t count1;
  uint16_t count2;
  uint16_t layout;
};
static_assert(sizeof(PictureInfoRecord) == 8, "the stored layout");

// Checks a template image: 1 + childCount records, each with its four
// strings terminated inside it, padded to 4, ending exactly at the end. The
// number of records through *records (optional).
bool ValidateFormTemplate(const void* data, size_t size, size_t* records);

// The first record of the template resource of that id, checked once and
// kept for the life of the library; null when there is none or it is not a
// well-formed template.
const FormTemplateRecord* LoadFormTemplate(uint16_t id);
// Templates not among the library's resources (tests, the compiler): checked
// like the library's and known to the functions below while registered.
const FormTemplateRecord* RegisterFormTemplate(const void* data, size_t size);
void UnregisterFormTemplate(const void* data);

// The four strings of a record of a known template; false for null or for a
// record no known template holds. Each output may be null.
bool GetTemplateStrings(const FormTemplateRecord* record, const char16_t** className, const char16_t** caption,
                        const char16_t** fontSpec, const char16_t** attributes);
// The record after this one, null for null and after a template's last record.
const FormTemplateRecord* NextTemplateRecord(const FormTemplateRecord* record);
// Among the childCount records after first, the first with that id.
const FormTemplateRecord* FindTemplateRecord(const FormTemplateRecord* first, uint16_t id);
// Size of one record in bytes (0 for an unknown one).
size_t TemplateRecordSize(const FormTemplateRecord* record);

// The first picture-list record of a bitmap; null when not listed (or when
// the list is missing or cut short).
const PictureInfoRecord* FindPictureInfo(uint16_t bitmapId);
bool ValidatePictureInfo(const void* data, size_t size, size_t* count);

// UTF-16 text to the 8-bit text the windows use (characters above 255 as '?').
std::string GuiNarrow(const char16_t* text);
std::u16string GuiWiden(const char* text);

// "face,size[,styles]": the face (at most 127 characters, then 31 for the
// font), the size as the cell height in pixels, the style words bold,
// italic, underline and strikeout anywhere in the third field, ignoring case.
// An empty or null spec gives the default user-interface font's description.
WsLogFont ParseFontSpec(const char16_t* spec);

// "key:value;key;..." to a map of lower-cased keys and values; a later key
// replaces an earlier one; blanks are kept where they stand.
using GuiAttributes = std::map<std::string, std::string>;
void ParseAttributes(const char16_t* text, GuiAttributes* map);
// The value of a key, empty when absent.
const std::string& GuiAttribute(const GuiAttributes& map, const char* key);
