/*
 * Holds the process-wide tables of graphic classes, clipboard formats and persistent class names
 * in one Registry, which the functions reach through TheRegistry. Clipboard names get numbers
 * first, and a number can then be tied to a graphic class. The tables store class names as plain
 * strings, and only a file format also carries a factory.
 */
#include "core/graphics/Picture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace telso::graphics {

namespace {

struct Registry {
  std::map<std::string, std::uint32_t> clipboardByName;
  std::vector<TPictureFileFormat> fileFormats;
  std::map<std::uint32_t, std::string> clipboardGraphics;
  std::set<std::string> persistentClasses;
};

// Built on the first call, so a registration made during another file's static initialisation
// still finds it ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::uint32_t RegisterClipboardFormat(const std::string& name) {
  auto& names = TheRegistry().clipboardByName;
  const auto found = names.find(name);
  if (found != names.end()) return found->second;
  // The number follows from how many names exist: the first gets 0xC000, the second 0xC001. This
  // stays unique only while names are never removed from the map.
  const auto number = static_cast<std::uint32_t>(kFirstRegisteredClipboardFormat + names.size());
  names.emplace(name, number);
  return number;
}

std::uint32_t FindClipboardFormat(const std::string& name) {
  const auto& names = TheRegistry().clipboardByName;
  const auto found = names.find(name);
  return found == names.end() ? 0 : found->second;
}

std::string ClipboardFormatName(std::uint32_t format) {
  // The map is keyed by name, so finding a number means walking through it.
  for (const auto& [name, number] : TheRegistry().clipboardByName)
    if (number == format) return name;
  return {};
}

void RegisterFileFormat(TPictureFileFormat format) {
  // FindFileFormat compares with a lower-cased key, so the stored extension must be lower case
  // too. A leading dot is not removed here.
  format.extension = Lower(format.extension);
  // Duplicates are kept, and the search returns the one registered first. For clipboard graphics
  // the last registration wins instead.
  TheRegistry().fileFormats.push_back(std::move(format));
}

void RegisterClipboardGraphic(std::uint32_t clipboardFormat, const std::string& className) {
  TheRegistry().clipboardGraphics[clipboardFormat] = className;
}

// Leaves clipboard format numbers and persistent class names in place, so a number handed out
// earlier keeps its meaning.
void UnregisterGraphicClass(const std::string& className) {
  auto& r = TheRegistry();
  std::erase_if(r.fileFormats, [&](const TPictureFileFormat& f) { return f.className == className; });
  std::erase_if(r.clipboardGraphics, [&](const auto& entry) { return entry.second == className; });
}

// The result points into the vector, so registering or unregistering a format can invalidate it;
// don't keep it across such calls.
const TPictureFileFormat* FindFileFormat(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  const std::string key = Lower(extension);
  for (const auto& f : TheRegistry().fileFormats)
    if (f.extension == key) return &f;
  return nullptr;
}

std::string FindClipboardGraphic(std::uint32_t clipboardFormat) {
  const auto& graphics = TheRegistry().clipboardGraphics;
  const auto found = graphics.find(clipboardFormat);
  return found == graphics.end() ? std::string() : found->second;
}

void RegisterPersistentClass(const std::string& className) {
  TheRegistry().persistentClasses.insert(className);
}

bool IsPersistentClassRegistered(const std::string& className) {
  return TheRegistry().persistentClasses.contains(className);
}

}  // namespace telso::graphics
