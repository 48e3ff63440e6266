#include "quorumrack/engine/QrControllerMapFile.h"

#include <cstring>

#include "platform/com/PlatFileStream.h"
#include "quorumrack/engine/QrXml.h"

namespace {

const char* kRoot = "ParamMapping";

PlatResult Apply(const pugi::xml_document& doc, ControllerCCMap* ccMap, ParamAssignMap* assignMap)
{
  const pugi::xml_node root = doc.document_element();
  // Another document is no map of "no assignments": it is refused.
  if (!root || std::strcmp(root.name(), kRoot) != 0) return kPlatInvalidData;
  // Nor is a map without a single entry: the editor installs what it reads
  // over a cleared map, so taking it would clear every assignment.
  if (!root.child("param")) return kPlatInvalidData;
  ControllerCCMap cc = *ccMap;
  ParamAssignMap assign = *assignMap;
  for (pugi::xml_node p = root.child("param"); p; p = p.next_sibling("param")) {
    // A missing or unreadable number counts as -1: no index, no controller,
    // nothing assigned.
    const int32_t index = QrXmlInt(p.attribute("index"), -1);
    const int32_t midicc = QrXmlInt(p.attribute("midicc"), -1);
    const int32_t position = QrXmlInt(p.attribute("plugindex"), -1);
    const int32_t parameter = QrXmlInt(p.attribute("plugparam"), -1);
    cc.Assign(index, midicc);
    ParamAssign pair{static_cast<uint8_t>(position & 0xFF), static_cast<uint8_t>(parameter & 0xFF)};
    // A position outside the chain assigns nothing.
    if (pair.position >= kQrChainPositionCount) pair = kQrUnassigned;
    assign.Assign(index, pair);
  }
  *ccMap = cc;
  *assignMap = assign;
  return kPlatOk;
}

}  // namespace

PlatResult ReadControllerMap(const std::string& path, ControllerCCMap* ccMap, ParamAssignMap* assignMap)
{
  if (!ccMap || !assignMap) return kPlatPointer;
  pugi::xml_document doc;
  const PlatResult r = QrXmlLoadFile(path, doc);
  return PlatFailed(r) ? r : Apply(doc, ccMap, assignMap);
}

PlatResult ParseControllerMap(const void* data, size_t size, ControllerCCMap* ccMap, ParamAssignMap* assignMap)
{
  if (!ccMap || !assignMap) return kPlatPointer;
  pugi::xml_document doc;
  const PlatResult r = QrXmlLoadBuffer(data, size, doc);
  return PlatFailed(r) ? r : Apply(doc, ccMap, assignMap);
}

std::string ControllerMapText(const ControllerCCMap& ccMap, const ParamAssignMap& assignMap)
{
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_pi);
  decl.set_name("xml");
  decl.set_value("version='1.0' encoding='UTF-8'");
  pugi::xml_node root = doc.append_child(kRoot);
  root.append_child(pugi::node_pcdata).set_value("\n");
  for (int i = 0; i < kQrHostParamCount; ++i) {
    root.append_child(pugi::node_pcdata).set_value("\t");
    pugi::xml_node p = root.append_child("param");
    // Every byte is written as the signed 8-bit number it reads as (255 is -1).
    p.append_attribute("index") = i;
    p.append_attribute("midicc") = static_cast<int>(static_cast<int8_t>(ccMap.cc[i]));
    p.append_attribute("plugindex") = static_cast<int>(static_cast<int8_t>(assignMap.pair[i].position));
    p.append_attribute("plugparam") = static_cast<int>(static_cast<int8_t>(assignMap.pair[i].parameter));
    root.append_child(pugi::node_pcdata).set_value("\n");
  }
  return QrXmlToText(doc);
}

PlatResult WriteControllerMap(const std::string& path, const ControllerCCMap& ccMap, const ParamAssignMap& assignMap)
{
  std::string text;
  try {
    text = ControllerMapText(ccMap, assignMap);
  } catch (const std::bad_alloc&) {
    return kPlatOutOfMemory;
  }
  return PlatReplaceFile(path.c_str(), text.data(), text.size());
}
