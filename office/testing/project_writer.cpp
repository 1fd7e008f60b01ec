#include "office/testing/project_writer.h"

#include <algorithm>
#include <vector>

#include "office/bytes.h"
#include "office/utf16.h"

namespace tessaly::office::testing {

namespace {

constexpr std::size_t kChunkBytes = 4096;

unsigned OffsetBits(std::size_t written) {
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < written) {
    ++bits;
  }
  return bits;
}

// The token sequences of one chunk. Matches are looked for through chains of the earlier
// positions that begin with the same three bytes, the most recent first.
std::string CompressChunk(std::string_view chunk) {
  constexpr std::size_t kHashSize = 1 << 12;
  constexpr int kMostCandidates = 32;
  std::vector<int> head(kHashSize, -1);
  std::vector<int> previous(chunk.size(), -1);
  const auto hashAt = [&](std::size_t at) {
    return (static_cast<unsigned char>(chunk[at]) * 31U * 31U +
            static_cast<unsigned char>(chunk[at + 1]) * 31U +
            static_cast<unsigned char>(chunk[at + 2])) %
           kHashSize;
  };
  std::size_t hashed = 0;  // positions before this one are in the chains
  const auto hashUpTo = [&](std::size_t end) {
    for (; hashed < end && hashed + 3 <= chunk.size(); ++hashed) {
      const std::size_t h = hashAt(hashed);
      previous[hashed] = head[h];
      head[h] = static_cast<int>(hashed);
    }
  };
  std::string out;
  std::size_t at = 0;
  while (at < chunk.size()) {
    const std::size_t flagAt = out.size();
    out += '\0';
    unsigned char flags = 0;
    for (int bit = 0; bit < 8 && at < chunk.size(); ++bit) {
      hashUpTo(at);
      const unsigned bits = OffsetBits(at);
      const std::size_t longest = std::min<std::size_t>((0xFFFFU >> bits) + 3, chunk.size() - at);
      std::size_t bestLength = 0;
      std::size_t bestOffset = 0;
      if (at + 3 <= chunk.size()) {
        int candidate = head[hashAt(at)];
        for (int n = 0; candidate >= 0 && n < kMostCandidates;
             ++n, candidate = previous[static_cast<std::size_t>(candidate)]) {
          const auto from = static_cast<std::size_t>(candidate);
          std::size_t length = 0;
          while (length < longest && chunk[from + length] == chunk[at + length]) {
            ++length;
          }
          if (length > bestLength) {
            bestLength = length;
            bestOffset = at - from;
          }
        }
      }
      if (bestLength >= 3) {
        flags = static_cast<unsigned char>(flags | (1U << bit));
        AppendU16(out,
                  static_cast<std::uint16_t>(((bestOffset - 1) << (16 - bits)) | (bestLength - 3)));
        at += bestLength;
      } else {
        out += chunk[at++];
      }
    }
    out[flagAt] = static_cast<char>(flags);
  }
  return out;
}

void AppendRecord(std::string& out, std::uint16_t id, std::string_view data) {
  AppendU16(out, id);
  AppendU32(out, static_cast<std::uint32_t>(data.size()));
  out.append(data);
}

std::string U16(std::uint16_t value) {
  std::string out;
  AppendU16(out, value);
  return out;
}

std::string U32(std::uint32_t value) {
  std::string out;
  AppendU32(out, value);
  return out;
}

// The stand-in for a module's compiled form (the performance cache) before its source.
std::string CompiledForm(const ModulePlan& module) {
  return std::string(16, '\xCC') + module.name + std::string(16, '\0');
}

const std::string& StreamNameOf(const ModulePlan& module) {
  return module.streamName.empty() ? module.name : module.streamName;
}

}  // namespace

std::string Compress(std::string_view data, bool rawChunks) {
  std::string out(1, '\x01');
  for (std::size_t at = 0; at < data.size(); at += kChunkBytes) {
    const std::string_view chunk = data.substr(at, kChunkBytes);
    const std::string compressed = CompressChunk(chunk);
    const bool full = chunk.size() == kChunkBytes;
    if (full && (rawChunks || compressed.size() >= kChunkBytes)) {
      AppendU16(out, static_cast<std::uint16_t>(0x3000 | (kChunkBytes + 2 - 3)));
      out.append(chunk);
    } else {
      AppendU16(out, static_cast<std::uint16_t>(0xB000 | (compressed.size() + 2 - 3)));
      out.append(compressed);
    }
  }
  return out;
}

std::string DirStream(const ProjectPlan& project) {
  std::string out;
  AppendRecord(out, 0x0001, U32(1));      // PROJECTSYSKIND: 32-bit Windows
  AppendRecord(out, 0x004A, U32(0x6B));   // PROJECTCOMPATVERSION
  AppendRecord(out, 0x0002, U32(0x409));  // PROJECTLCID
  AppendRecord(out, 0x0014, U32(0x409));  // PROJECTLCIDINVOKE
  AppendRecord(out, 0x0003, U16(project.codePage));
  AppendRecord(out, 0x0004, project.name);
  AppendRecord(out, 0x0005, "");  // PROJECTDOCSTRING
  AppendRecord(out, 0x0040, "");
  AppendRecord(out, 0x0006, "");  // PROJECTHELPFILEPATH
  AppendRecord(out, 0x003D, "");
  AppendRecord(out, 0x0007, U32(0));  // PROJECTHELPCONTEXT
  AppendRecord(out, 0x0008, U32(0));  // PROJECTLIBFLAGS
  // PROJECTVERSION: its Size field says 4, but 6 bytes of version follow.
  AppendRecord(out, 0x0009, "");
  out.resize(out.size() - 4);
  AppendU32(out, 4);
  AppendU32(out, 0x1A2B3C4D);
  AppendU16(out, 7);
  AppendRecord(out, 0x000C, "");  // PROJECTCONSTANTS
  AppendRecord(out, 0x003C, "");
  // One reference, to the OLE automation library.
  const std::string libid = "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE";
  AppendRecord(out, 0x0016, "stdole");
  AppendRecord(out, 0x003E, Utf8ToUtf16Le("stdole"));
  AppendRecord(out, 0x000D,
               U32(static_cast<std::uint32_t>(libid.size())) + libid + U32(0) + U16(0));
  AppendRecord(out, 0x000F, U16(static_cast<std::uint16_t>(project.modules.size())));
  AppendRecord(out, 0x0013, U16(0xFFFF));  // PROJECTCOOKIE
  for (const ModulePlan& module : project.modules) {
    AppendRecord(out, 0x0019, module.name);
    AppendRecord(out, 0x0047, Utf8ToUtf16Le(StreamNameOf(module)));
    AppendRecord(out, 0x001A, module.name);
    AppendRecord(out, 0x0032, Utf8ToUtf16Le(StreamNameOf(module)));
    AppendRecord(out, 0x001C, "");  // MODULEDOCSTRING
    AppendRecord(out, 0x0048, "");
    const std::string stream = ModuleStream(module);
    const std::size_t offset = module.withoutSource ? stream.size() : CompiledForm(module).size();
    AppendRecord(out, 0x0031, U32(static_cast<std::uint32_t>(offset)));
    AppendRecord(out, 0x001E, U32(0));       // MODULEHELPCONTEXT
    AppendRecord(out, 0x002C, U16(0xFFFF));  // MODULECOOKIE
    AppendRecord(out, module.kind == ModuleKind::Standard ? 0x0021 : 0x0022, "");
    AppendRecord(out, 0x002B, "");
  }
  AppendRecord(out, 0x0010, "");
  out += std::string(4, '\0');  // Reserved after the terminator
  return out;
}

std::string EncryptProjectData(std::string_view data, unsigned char seed,
                               unsigned char projectKey) {
  std::string bytes;
  const unsigned char version = 2;
  bytes.push_back(static_cast<char>(seed));
  bytes.push_back(static_cast<char>(seed ^ version));
  bytes.push_back(static_cast<char>(seed ^ projectKey));
  unsigned char plainBefore = projectKey;
  auto encryptedBefore = static_cast<unsigned char>(seed ^ projectKey);
  auto encryptedTwoBefore = static_cast<unsigned char>(seed ^ version);
  const auto put = [&](unsigned char plain) {
    const auto encrypted = static_cast<unsigned char>(
        plain ^ static_cast<unsigned char>(encryptedTwoBefore + plainBefore));
    bytes.push_back(static_cast<char>(encrypted));
    encryptedTwoBefore = encryptedBefore;
    encryptedBefore = encrypted;
    plainBefore = plain;
  };
  for (int i = 0; i < (seed & 6) / 2; ++i) {
    put(0);
  }
  const auto length = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) {
    put(static_cast<unsigned char>(length >> (8 * i)));
  }
  for (const char c : data) {
    put(static_cast<unsigned char>(c));
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::string ProjectStreamText(const ProjectPlan& project) {
  std::string out = "ID=\"{9E394C0B-697E-4AEE-9FA6-446F51FB30DC}\"\r\n";
  for (const ModulePlan& module : project.modules) {
    const std::string& name =
        module.projectStreamName.empty() ? module.name : module.projectStreamName;
    switch (module.kind) {
      case ModuleKind::Standard:
        out += "Module=" + name + "\r\n";
        break;
      case ModuleKind::Class:
        out += "Class=" + name + "\r\n";
        break;
      case ModuleKind::Form:
        out += "BaseClass=" + name + "\r\n";
        break;
      case ModuleKind::Document:
        out += "Document=" + name + "/&H00000000\r\n";
        break;
    }
  }
  out += "Name=\"" + project.name +
         "\"\r\nHelpContextID=\"0\"\r\nVersionCompatible32=\"393222000\"\r\n";
  // GC: the visibility, 0xFF visible, 0x00 locked for viewing.
  out +=
      "CMG=\"0A08A4B4A8B4A8B4A8B4A8\"\r\nDPB=\"1012B0B0B0B0B0\"\r\nGC=\"" +
      EncryptProjectData(std::string(1, project.lockedForViewing ? '\x00' : '\xFF'), 0x1C, 0xA2) +
      "\"\r\n\r\n";
  out +=
      "[Host Extender "
      "Info]\r\n&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000\r\n\r\n";
  out += "[Workspace]\r\n";
  for (const ModulePlan& module : project.modules) {
    out += module.name + "=0, 0, 0, 0, C\r\n";
  }
  return out;
}

std::string ModuleStream(const ModulePlan& module) {
  std::string out = CompiledForm(module);
  if (!module.withoutSource) {
    out += Compress(module.source, module.rawChunks);
  }
  return out;
}

ProjectStreams WriteProjectStreams(const ProjectPlan& project) {
  ProjectStreams streams;
  streams.project = ProjectStreamText(project);
  // _VBA_PROJECT: its version-independent first seven bytes, and no performance cache.
  streams.vba.emplace_back("_VBA_PROJECT", std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7));
  streams.vba.emplace_back("dir", Compress(DirStream(project)));
  for (const ModulePlan& module : project.modules) {
    streams.vba.emplace_back(StreamNameOf(module), ModuleStream(module));
  }
  return streams;
}

}  // namespace tessaly::office::testing
