#pragma once
// Controller-map files (".cmap"): which MIDI controller and which hosted
// plug-in parameter each of the 16 host parameters drives, as an XML
// document with root "ParamMapping" and one "param" element per parameter.
#include <string>

#include "platform/com/PlatCom.h"
#include "quorumrack/engine/QrMaps.h"

// Applies the file's entries to both maps, in document order, on top of what
// they hold: entries the file does not name keep their values. A file that
// cannot be read or parsed, is larger than kQrMaxXmlFileSize, whose root is
// not "ParamMapping" or that holds no "param" element changes nothing and
// gives its failure (kPlatInvalidData for a wrong document).
PlatResult ReadControllerMap(const std::string& path, ControllerCCMap* ccMap, ParamAssignMap* assignMap);

// Writes both maps as a new document (replacing the file whole).
PlatResult WriteControllerMap(const std::string& path, const ControllerCCMap& ccMap, const ParamAssignMap& assignMap);

// The document text WriteControllerMap writes, and the reading of a loaded
// document, apart from the file.
std::string ControllerMapText(const ControllerCCMap& ccMap, const ParamAssignMap& assignMap);
PlatResult ParseControllerMap(const void* data, size_t size, ControllerCCMap* ccMap, ParamAssignMap* assignMap);
