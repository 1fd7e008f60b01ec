// The stand-in IDE's automation objects as a late-bound client meets them, beyond what the IDE
// adapter uses: collections by position, optional arguments, names in any case, exceptions.

#include "tools/standin/standin.h"

#include <gtest/gtest.h>

#include "host/error.h"
#include "host/memory/builder.h"
#include "host/win32/dispatch.h"

namespace tessaly::standin {
namespace {

using host::HostError;
using host::win32::CallMethod;
using host::win32::GetProperty;
using host::win32::Variant;

class StandInTest : public ::testing::Test {
 protected:
  StandInTest()
      : memory_(host::memory::IdeBuilder()
                    .Project("First")
                    .Module("Module1", "Dim total\r\nSub Total()\r\nEnd Sub")
                    .Project("Second")
                    .Build()),
        vbe_(MakeVbe(memory_)) {}

  host::win32::ComApartment apartment_;
  std::shared_ptr<host::memory::MemoryVbe> memory_;
  ComPtr<IDispatch> vbe_;
};

TEST_F(StandInTest, CollectionsAnswerByPositionByNameAndByCount) {
  const auto projects = GetProperty(vbe_.Get(), L"vbprojects").AsDispatch();  // any letter case
  EXPECT_EQ(GetProperty(projects.Get(), L"Count").AsInt32(), 2);
  const auto second = GetProperty(projects.Get(), L"Item", {*Variant::Int32(2).Get()});
  EXPECT_EQ(GetProperty(second.AsDispatch().Get(), L"Name").AsString(), "Second");
  const auto first = GetProperty(projects.Get(), L"Item", {*Variant::String("First").Get()});
  EXPECT_EQ(GetProperty(first.AsDispatch().Get(), L"Name").AsString(), "First");
  EXPECT_THROW(GetProperty(projects.Get(), L"Item", {*Variant::Int32(3).Get()}), HostError);
  EXPECT_EQ(host::win32::EnumerateCollection(projects.Get()).size(), 2U);
}

TEST_F(StandInTest, FindTakesItsFlagsAsOptionalArguments) {
  const auto module =
      GetProperty(GetProperty(GetProperty(GetProperty(vbe_.Get(), L"VBProjects").AsDispatch().Get(),
                                          L"Item", {*Variant::Int32(1).Get()})
                                  .AsDispatch()
                                  .Get(),
                              L"VBComponents")
                      .AsDispatch()
                      .Get(),
                  L"Item", {*Variant::String("Module1").Get()});
  const auto code = GetProperty(module.AsDispatch().Get(), L"CodeModule").AsDispatch();
  LONG line = 1;
  LONG column = 1;
  LONG endLine = -1;
  LONG endColumn = -1;
  const Variant a = Variant::RefInt32(&line);
  const Variant b = Variant::RefInt32(&column);
  const Variant c = Variant::RefInt32(&endLine);
  const Variant d = Variant::RefInt32(&endColumn);
  // Only the five required arguments: no whole word, no case, no pattern.
  EXPECT_TRUE(CallMethod(code.Get(), L"Find",
                         {*Variant::String("TOTAL").Get(), *a.Get(), *b.Get(), *c.Get(), *d.Get()})
                  .AsBool());
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(endColumn, 10);
}

TEST_F(StandInTest, FailuresAreAutomationExceptionsWithTheIdesDescription) {
  memory_->Failures().FailOn("VBE.Windows", "Windows are not available");
  DISPID id = 0;
  wchar_t name[] = L"Windows";
  LPOLESTR names[] = {name};
  ASSERT_EQ(vbe_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  DISPPARAMS none{};
  Variant result;
  EXCEPINFO info{};
  EXPECT_EQ(vbe_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                         result.Out(), &info, nullptr),
            DISP_E_EXCEPTION);
  const auto description = host::win32::Bstr::Attach(info.bstrDescription);
  const auto source = host::win32::Bstr::Attach(info.bstrSource);
  EXPECT_EQ(description.Utf8(), "Windows are not available");
  EXPECT_EQ(source.Utf8(), "VBIDE");

  wchar_t unknown[] = L"NoSuchThing";
  LPOLESTR unknownNames[] = {unknown};
  EXPECT_EQ(vbe_->GetIDsOfNames(IID_NULL, unknownNames, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
  try {
    host::win32::PutProperty(vbe_.Get(), L"VBProjects", *Variant::Int32(1).Get());
    FAIL() << "a read-only property took a value";
  } catch (const HostError& error) {
    EXPECT_EQ(error.Description(), "Can't assign to read-only property");
  }
}

}  // namespace
}  // namespace tessaly::standin
