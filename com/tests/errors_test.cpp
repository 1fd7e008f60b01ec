// The errors both ways: what goes out at the COM boundary for each kind of exception, and how a
// failed HRESULT is described and coded when it comes in.

#include "com/errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "base/error.h"
#include "com/com_boundary.h"

namespace tessaly::com {
namespace {

using base::ErrorCode;

Failure FailureOf(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (...) {
    return CurrentFailure();
  }
}

template <class Exception>
Failure FailureOf(const Exception& exception) {
  return FailureOf(std::make_exception_ptr(exception));
}

TEST(ComErrors, EachErrorGoesOutAsItsCodesHResult) {
  const struct {
    std::exception_ptr error;
    HRESULT code;
    const char* description;
  } cases[] = {
      {std::make_exception_ptr(base::Error(ErrorCode::kTypeMismatch)), VbError(13),
       "Type mismatch"},
      {std::make_exception_ptr(base::Error(ErrorCode::kObjectNotSet)), VbError(91),
       "Object variable or With block variable not set"},
      {std::make_exception_ptr(base::Error(ErrorCode::kInvalidPattern)), VbError(93),
       "Invalid pattern string"},
      {std::make_exception_ptr(base::Error(ErrorCode::kKeyNotUnique)), VbError(35602),
       "Key is not unique in collection"},
      {std::make_exception_ptr(base::Error(ErrorCode::kUnmatchedBrackets)), E_FAIL,
       "Unmatched brackets in search string"},
      // A description of its own keeps its code's HRESULT; one without a code is E_FAIL.
      {std::make_exception_ptr(
           base::Error(ErrorCode::kTypeMismatch, "ByRef argument type mismatch")),
       VbError(13), "ByRef argument type mismatch"},
      {std::make_exception_ptr(base::Error("The window has gone")), E_FAIL, "The window has gone"},
      // A failed call keeps the callee's HRESULT and words.
      {std::make_exception_ptr(ComError(E_POINTER, "Invalid procedure call or argument")),
       E_POINTER, "Invalid procedure call or argument"},
      {std::make_exception_ptr(ComError(REGDB_E_IIDNOTREG, "Interface not registered")),
       REGDB_E_IIDNOTREG, "Interface not registered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const Failure failure = FailureOf(c.error);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.description, c.description);
  }
}

TEST(ComErrors, OtherExceptionsGoOutAsTheSystemsCodes) {
  Failure failure = FailureOf(std::bad_alloc());
  EXPECT_EQ(failure.code, E_OUTOFMEMORY);
  EXPECT_EQ(failure.description, "Out of memory");
  failure = FailureOf(std::runtime_error("broken"));
  EXPECT_EQ(failure.code, E_FAIL);
  EXPECT_EQ(failure.description, "broken");
  failure = FailureOf(42);
  EXPECT_EQ(failure.code, E_UNEXPECTED);
  EXPECT_EQ(failure.description, "Unexpected error");
}

TEST(ComErrors, EveryVbErrorOfTheTableIsKnownByItsNumber) {
  for (const base::ErrorKind& kind : base::kErrors) {
    if (kind.vbNumber == 0) {
      continue;
    }
    SCOPED_TRACE(kind.vbNumber);
    const HRESULT hr = VbError(kind.vbNumber);
    EXPECT_EQ(HResultOf(kind.code), hr);
    EXPECT_EQ(ErrorCodeOf(hr), kind.code);
    EXPECT_EQ(DescribeHResult(hr), kind.text);
  }
}

TEST(ComErrors, SystemHResultsAreTheirVbErrors) {
  const struct {
    HRESULT hr;
    ErrorCode code;
    const char* description;
  } cases[] = {
      {DISP_E_TYPEMISMATCH, ErrorCode::kTypeMismatch, "Type mismatch"},
      {E_NOINTERFACE, ErrorCode::kTypeMismatch, "Type mismatch"},
      {DISP_E_UNKNOWNNAME, ErrorCode::kNoSuchMember,
       "Object doesn't support this property or method"},
      {DISP_E_BADINDEX, ErrorCode::kSubscriptOutOfRange, "Subscript out of range"},
      {E_POINTER, ErrorCode::kObjectNotSet, "Object variable or With block variable not set"},
      {DISP_E_UNKNOWNINTERFACE, ErrorCode::kUnknownInterface, "Unknown interface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(ErrorCodeOf(c.hr), c.code);
    EXPECT_EQ(DescribeHResult(c.hr), c.description);
    // Coming in and going out again, the error is VB's own.
    const Failure failure = FailureOf(ErrorOfHResult(c.hr));
    EXPECT_EQ(failure.code, HResultOf(c.code));
    EXPECT_EQ(failure.description, c.description);
  }
}

TEST(ComErrors, AnUnknownHResultIsDescribedWithItsNumber) {
  EXPECT_EQ(ErrorCodeOf(E_FAIL), ErrorCode::kFailed);
  EXPECT_EQ(DescribeHResult(REGDB_E_IIDNOTREG).rfind("Automation error 0x80040155", 0), 0U);
  // A number VB has no error for stays the system's, in VB's facility too.
  EXPECT_EQ(ErrorCodeOf(VbError(1234)), ErrorCode::kFailed);
  EXPECT_EQ(DescribeHResult(VbError(1234)).rfind("Automation error 0x800A04D2", 0), 0U);
}

}  // namespace
}  // namespace tessaly::com
