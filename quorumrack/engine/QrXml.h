#pragma once
// The small part of XML handling the controller-map and settings files
// share, on top of pugixml.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "platform/com/PlatCom.h"

// The largest controller-map or settings file the rack reads: a thousand
// times what the rack writes, with room for comments and hand layout.
inline constexpr uint64_t kQrMaxXmlFileSize = 1u << 20;

// Loads a file: kPlatFileNotFound when it does not exist, kPlatAccessDenied
// when it cannot be read, kPlatInvalidData when it is larger than
// kQrMaxXmlFileSize (nothing of it is read then) or not well formed.
PlatResult QrXmlLoadFile(const std::string& path, pugi::xml_document& doc);
PlatResult QrXmlLoadBuffer(const void* data, size_t size, pugi::xml_document& doc);

// The document as text: its top-level nodes (declaration, root) one a line,
// everything inside them exactly as the document holds it (no indentation
// added; the writers put their own layout text into the document).
std::string QrXmlToText(const pugi::xml_document& doc);

// A decimal integer attribute that fits 32 bits (blanks around it allowed);
// fallback when the attribute is missing or not such a number.
int32_t QrXmlInt(const pugi::xml_attribute& attribute, int32_t fallback);
