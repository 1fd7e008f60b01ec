// The stand-in IDE's automation objects as a late-bound client meets them, beyond what the IDE
// adapter uses: collections by position, optional arguments, names in any case, exceptions.

#include "tools/standin/standin.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "com/dispatch.h"
#include "com/tests/careless_calls.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"

namespace tessaly::standin {
namespace {

class StandInTest : public ::testing::Test {
 protected:
  StandInTest()
      : memory_(host::memory::IdeBuilder()
                    .Project("First")
                    .Module("Module1", "Dim total\r\nSub Total()\r\nEnd Sub")
                    .Project("Second")
                    .Build()),
        failing_(std::make_shared<host::memory::FailingVbe>(memory_)),
        vbe_(MakeVbe(failing_)) {}

  com::ComApartment apartment_;
  std::shared_ptr<host::memory::MemoryVbe> memory_;
  std::shared_ptr<host::memory::FailingVbe> failing_;  // between the stand-in and memory_
  com::ComPtr<IDispatch> vbe_;
};

TEST_F(StandInTest, CollectionsAnswerByPositionByNameAndByCount) {
  const auto projects =
      com::GetProperty(vbe_.Get(), L"vbprojects").AsDispatch();  // any letter case
  EXPECT_EQ(com::GetProperty(projects.Get(), L"Count").AsInt32(), 2);
  const auto second = com::GetProperty(projects.Get(), L"Item", {*com::Variant::Int32(2).Get()});
  EXPECT_EQ(com::GetProperty(second.AsDispatch().Get(), L"Name").AsString(), "Second");
  const auto first =
      com::GetProperty(projects.Get(), L"Item", {*com::Variant::String("First").Get()});
  EXPECT_EQ(com::GetProperty(first.AsDispatch().Get(), L"Name").AsString(), "First");
  EXPECT_THROW(com::GetProperty(projects.Get(), L"Item", {*com::Variant::Int32(3).Get()}),
               base::Error);
  EXPECT_EQ(com::EnumerateCollection(projects.Get()).size(), 2U);
}

TEST_F(StandInTest, FindTakesItsFlagsAsOptionalArguments) {
  const auto module = com::GetProperty(
      com::GetProperty(
          com::GetProperty(com::GetProperty(vbe_.Get(), L"VBProjects").AsDispatch().Get(), L"Item",
                           {*com::Variant::Int32(1).Get()})
              .AsDispatch()
              .Get(),
          L"VBComponents")
          .AsDispatch()
          .Get(),
      L"Item", {*com::Variant::String("Module1").Get()});
  const auto code = com::GetProperty(module.AsDispatch().Get(), L"CodeModule").AsDispatch();
  LONG line = 1;
  LONG column = 1;
  LONG endLine = -1;
  LONG endColumn = -1;
  const com::Variant a = com::Variant::RefInt32(&line);
  const com::Variant b = com::Variant::RefInt32(&column);
  const com::Variant c = com::Variant::RefInt32(&endLine);
  const com::Variant d = com::Variant::RefInt32(&endColumn);
  // Only the five required arguments: no whole word, no case, no pattern.
  EXPECT_TRUE(com::CallMethod(
                  code.Get(), L"Find",
                  {*com::Variant::String("TOTAL").Get(), *a.Get(), *b.Get(), *c.Get(), *d.Get()})
                  .AsBool());
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(endColumn, 10);
}

TEST_F(StandInTest, FailuresAreAutomationExceptionsWithTheIdesDescription) {
  failing_->Failures().FailOn("VBE.Windows", "Windows are not available");
  DISPID id = 0;
  wchar_t name[] = L"Windows";
  LPOLESTR names[] = {name};
  ASSERT_EQ(vbe_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  DISPPARAMS none{};
  com::Variant result;
  EXCEPINFO info{};
  EXPECT_EQ(vbe_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                         result.Out(), &info, nullptr),
            DISP_E_EXCEPTION);
  const auto description = com::Bstr::Attach(info.bstrDescription);
  const auto source = com::Bstr::Attach(info.bstrSource);
  EXPECT_EQ(description.Utf8(), "Windows are not available");
  EXPECT_EQ(source.Utf8(), "VBIDE");

  wchar_t unknown[] = L"NoSuchThing";
  LPOLESTR unknownNames[] = {unknown};
  EXPECT_EQ(vbe_->GetIDsOfNames(IID_NULL, unknownNames, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
  try {
    com::PutProperty(vbe_.Get(), L"VBProjects", *com::Variant::Int32(1).Get());
    FAIL() << "a read-only property took a value";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), "Can't assign to read-only property");
  }
}

TEST_F(StandInTest, InvokeRefusesWhatItCannotReadBeforeTouchingIt) {
  com::testing::ExpectCarelessCallsRefused(vbe_.Get(), L"VBProjects", 0, DISPATCH_PROPERTYGET);
  const auto projects = com::GetProperty(vbe_.Get(), L"VBProjects").AsDispatch();
  com::testing::ExpectCarelessCallsRefused(projects.Get(), L"Item", 1, DISPATCH_PROPERTYGET);
}

}  // namespace
}  // namespace tessaly::standin
