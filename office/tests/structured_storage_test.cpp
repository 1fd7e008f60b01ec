// Compound files written by the platform's own structured storage (ole32; Wine's under the
// tests), an implementation independent of this project's writer: what it writes, the reader
// reads.

#include <gtest/gtest.h>
#include <objbase.h>
#include <wrl/client.h>

#include <stdexcept>
#include <string>

#include "office/document_reader.h"
#include "office/testing/project_writer.h"
#include "office/utf16.h"

namespace tessaly::office {
namespace {

using Microsoft::WRL::ComPtr;

// Throws so that a failed COM call ends the test at once with its name and code. FAILED is true
// only for negative results, so other success codes than S_OK pass.
void Check(HRESULT result, const char* what) {
  if (FAILED(result)) {
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(result));
  }
}

// Windows' wchar_t is 16 bits wide, so each UTF-16 unit becomes one wchar_t.
std::wstring Wide(const std::string& utf8) {
  const std::string units = Utf8ToUtf16Le(utf8);
  std::wstring wide;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    // The bytes go through unsigned char because a signed one from 0x80 up would extend its sign
    // into the high byte: 0xE9 would become 0xFFE9.
    wide += static_cast<wchar_t>(static_cast<unsigned char>(units[i]) |
                                 (static_cast<unsigned char>(units[i + 1]) << 8));
  }
  return wide;
}

// The stream is released when this returns, so it is closed before the storage that holds it is
// committed. Structured storage requires STGM_SHARE_EXCLUSIVE for streams and storages opened
// inside another.
void WriteStream(IStorage* storage, const std::string& name, const std::string& bytes) {
  ComPtr<IStream> stream;
  Check(storage->CreateStream(Wide(name).c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                              0, 0, &stream),
        "CreateStream");
  ULONG written = 0;
  Check(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), "Write");
}

// The streams of the project, with a Workbook stream beside its storage: an .xls.
std::string WorkbookByStructuredStorage(const testing::ProjectStreams& streams) {
  ComPtr<ILockBytes> bytes;
  // A null handle makes the call allocate the memory itself, and TRUE frees that memory with the
  // last reference to the byte array.
  Check(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), "CreateILockBytesOnHGlobal");
  {
    // The storages live in this inner scope so that they are all released before the finished
    // bytes are measured and copied out below.
    ComPtr<IStorage> root;
    Check(StgCreateDocfileOnILockBytes(
              bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
          "StgCreateDocfileOnILockBytes");
    // The length is passed because the bytes contain zeros, at which a string made from the
    // literal alone would end.
    WriteStream(root.Get(), "Workbook", std::string("\x09\x08\x04\x00\x00\x06\x05\x00", 8));
    ComPtr<IStorage> project;
    Check(root->CreateStorage(L"_VBA_PROJECT_CUR",
                              STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &project),
          "CreateStorage");
    WriteStream(project.Get(), "PROJECT", streams.project);
    ComPtr<IStorage> vba;
    Check(project->CreateStorage(L"VBA", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                 &vba),
          "CreateStorage");
    for (const auto& [name, stream] : streams.vba) {
      WriteStream(vba.Get(), name, stream);
    }
    // Innermost first, so the root's commit, which flushes the compound file to the byte array,
    // comes last.
    Check(vba->Commit(STGC_DEFAULT), "Commit");
    Check(project->Commit(STGC_DEFAULT), "Commit");
    Check(root->Commit(STGC_DEFAULT), "Commit");
  }
  // STATFLAG_NONAME keeps Stat from allocating a name that the caller would have to free.
  STATSTG stat{};
  Check(bytes->Stat(&stat, STATFLAG_NONAME), "Stat");
  std::string file(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  Check(bytes->ReadAt(ULARGE_INTEGER{}, file.data(), static_cast<ULONG>(file.size()), &read),
        "ReadAt");
  file.resize(read);
  return file;
}

TEST(StructuredStorage, WhatTheSystemWritesIsRead) {
  // Small modules in the mini stream, large ones in sectors, and enough of them for a deep tree.
  testing::ProjectPlan plan;
  for (int i = 0; i < 150; ++i) {
    const std::string name = "Module" + std::to_string(i);
    std::string source = "Attribute VB_Name = \"" + name + "\"\r\n";
    // Modules 0, 7, 14 and so on up to 147 get 900 lines and the other 128 get three. The number
    // in each line grows by i + 1, so the lines differ and compress less well than one line
    // repeated.
    for (int line = 0; line < (i % 7 == 0 ? 900 : 3); ++line) {
      source += "' line " + std::to_string(line * (i + 1)) + " of " + name + "\r\n";
    }
    plan.modules.push_back(testing::Module(name, source, ModuleKind::Standard));
  }
  const OfficeDocument document =
      ReadOfficeDocument(WorkbookByStructuredStorage(testing::WriteProjectStreams(plan)));
  EXPECT_EQ(document.application, OfficeApplication::Excel);
  ASSERT_TRUE(document.project.has_value());
  // The message is evaluated only when the expectation fails, so problems[0] is not touched on an
  // empty list.
  EXPECT_TRUE(document.project->problems.empty()) << document.project->problems[0].message;
  ASSERT_EQ(document.project->modules.size(), plan.modules.size());
  for (std::size_t i = 0; i < plan.modules.size(); ++i) {
    EXPECT_EQ(document.project->modules[i].source, plan.modules[i].source) << i;
  }
}

}  // namespace
}  // namespace tessaly::office
