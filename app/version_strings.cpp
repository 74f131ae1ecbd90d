#include "app/version_strings.h"

#include <windows.h>

#include <cstdint>

#include "app/resources.h"

namespace {

// One node of the resource's tree: a length, a value length, a type (1: text, the value counted
// in UTF-16 units), a zero-terminated key, the value and the children, each part 32-bit aligned.
struct VersionNode {
  size_t begin = 0, end = 0;  // the node's bytes
  std::wstring key;
  size_t value = 0, valueBytes = 0;
  size_t children = 0;  // the first child's offset
};

size_t Align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Reads the node at `at` that must end by `limit`; false when it does not fit.
bool ReadNode(const std::string& b, size_t at, size_t limit, VersionNode* node) {
  if (at + 6 > limit) return false;
  const size_t length = Word(b, at), valueLength = Word(b, at + 2), type = Word(b, at + 4);
  if (length < 6 || at + length > limit) return false;
  node->begin = at;
  node->end = at + length;
  node->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > node->end) return false;
    const wchar_t c = static_cast<wchar_t>(Word(b, p));
    if (c == 0) break;
    node->key.push_back(c);
  }
  node->value = Align4(p + 2);
  node->valueBytes = type == 1 ? valueLength * 2 : valueLength;
  if (node->value + node->valueBytes > node->end) node->valueBytes = 0;
  node->children = Align4(node->value + node->valueBytes);
  return true;
}

// Calls `visit` for each child of `parent` until it answers true; true when one did.
template <typename Visit>
bool EachChild(const std::string& b, const VersionNode& parent, Visit visit) {
  VersionNode child;
  for (size_t at = parent.children; at < parent.end; at = Align4(child.end)) {
    if (!ReadNode(b, at, parent.end, &child)) return false;
    if (visit(child)) return true;
  }
  return false;
}

}  // namespace

std::wstring VersionStringValue(const std::string& block, const std::wstring& key) {
  VersionNode root;
  if (!ReadNode(block, 0, block.size(), &root) || root.key != L"VS_VERSION_INFO") return {};
  std::wstring found;
  EachChild(block, root, [&](const VersionNode& info) {
    if (info.key != L"StringFileInfo") return false;
    return EachChild(block, info, [&](const VersionNode& table) {
      return EachChild(block, table, [&](const VersionNode& entry) {
        if (entry.key != key) return false;
        for (size_t p = entry.value; p + 2 <= entry.value + entry.valueBytes; p += 2) {
          const wchar_t c = static_cast<wchar_t>(Word(block, p));
          if (c == 0) break;
          found.push_back(c);
        }
        return true;
      });
    });
  });
  return found;
}

std::wstring VersionStringOfFile(const std::wstring& path, const std::wstring& key) {
  return VersionStringValue(ResourceOfFile(path, 1, RT_VERSION), key);
}
