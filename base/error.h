#pragma once

// The one error type of Tessaly: a failing call of the IDE, of a COM object or of the core's own
// models throws it, carrying a code and a description like VB's Err (its number and text). The
// core lets it travel to the caller or catches it where a step is guarded on its own; at a COM
// boundary its code becomes the HRESULT that goes out.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly::base {

// The errors Tessaly and the IDE raise, each with the text VB shows for it (see kErrors).
enum class ErrorCode : std::uint8_t {
  kFailed,  // a failure told only by its own description
  kUnexpected,
  kInvalidArgument,
  kOverflow,
  kOutOfMemory,
  kSubscriptOutOfRange,
  kTypeMismatch,
  kOutOfStringSpace,
  kPermissionDenied,
  kObjectNotSet,
  kInvalidPattern,
  kUnmatchedBrackets,
  kInvalidPropertyValue,
  kReadOnlyProperty,
  kObjectRequired,
  kCannotCreateObject,
  kNoSuchMember,
  kArgumentNotOptional,
  kWrongArgumentCount,
  kUnknownInterface,
  kElementNotFound,
  kKeyNotUnique,
  kProjectProtected,
};

// One error as VB and COM know it: VB's run-time error number (0 where VB has none), the HRESULT
// that it goes out as, and its text.
struct ErrorKind {
  ErrorCode code;
  std::uint16_t vbNumber;
  std::uint32_t hresult;
  std::string_view text;
};

// The HRESULT of VB's run-time error number: FACILITY_CONTROL, as VB raises them.
constexpr std::uint32_t VbHResult(std::uint16_t number) {
  return 0x800A0000U | number;
}

// The table of every ErrorCode, in the enum's order.
inline constexpr ErrorKind kErrors[] = {
    {ErrorCode::kFailed, 0, 0x80004005U, "Automation error"},      // E_FAIL
    {ErrorCode::kUnexpected, 0, 0x8000FFFFU, "Unexpected error"},  // E_UNEXPECTED
    {ErrorCode::kInvalidArgument, 5, VbHResult(5), "Invalid procedure call or argument"},
    {ErrorCode::kOverflow, 6, VbHResult(6), "Overflow"},
    {ErrorCode::kOutOfMemory, 7, VbHResult(7), "Out of memory"},
    {ErrorCode::kSubscriptOutOfRange, 9, VbHResult(9), "Subscript out of range"},
    {ErrorCode::kTypeMismatch, 13, VbHResult(13), "Type mismatch"},
    {ErrorCode::kOutOfStringSpace, 14, VbHResult(14), "Out of string space"},
    {ErrorCode::kPermissionDenied, 70, VbHResult(70), "Permission denied"},
    {ErrorCode::kObjectNotSet, 91, VbHResult(91), "Object variable or With block variable not set"},
    {ErrorCode::kInvalidPattern, 93, VbHResult(93), "Invalid pattern string"},
    // The IDE's Find reports an unclosed "[" with no number of VB's.
    {ErrorCode::kUnmatchedBrackets, 0, 0x80004005U, "Unmatched brackets in search string"},
    {ErrorCode::kInvalidPropertyValue, 380, VbHResult(380), "Invalid property value"},
    {ErrorCode::kReadOnlyProperty, 383, VbHResult(383), "Can't assign to read-only property"},
    {ErrorCode::kObjectRequired, 424, VbHResult(424), "Object required"},
    {ErrorCode::kCannotCreateObject, 429, VbHResult(429), "ActiveX component can't create object"},
    {ErrorCode::kNoSuchMember, 438, VbHResult(438),
     "Object doesn't support this property or method"},
    {ErrorCode::kArgumentNotOptional, 449, VbHResult(449), "Argument not optional"},
    {ErrorCode::kWrongArgumentCount, 450, VbHResult(450),
     "Wrong number of arguments or invalid property assignment"},
    {ErrorCode::kUnknownInterface, 0, 0x80020001U, "Unknown interface"},  // DISP_E_UNKNOWNINTERFACE
    // The tree view's errors (the common controls' own numbers).
    {ErrorCode::kElementNotFound, 35601, VbHResult(35601), "Element not found"},
    {ErrorCode::kKeyNotUnique, 35602, VbHResult(35602), "Key is not unique in collection"},
    // The VBA editor's error for the members of a locked project.
    {ErrorCode::kProjectProtected, 50289, VbHResult(50289),
     "Can't perform operation since the project is protected"},
};

constexpr bool ErrorsInEnumOrder() {
  for (std::size_t i = 0; i < std::size(kErrors); ++i) {
    if (static_cast<std::size_t>(kErrors[i].code) != i) {
      return false;
    }
  }
  return std::size(kErrors) == static_cast<std::size_t>(ErrorCode::kProjectProtected) + 1;
}
static_assert(ErrorsInEnumOrder(), "kErrors has one row per ErrorCode, in the enum's order");

// The row of code.
constexpr const ErrorKind& KindOf(ErrorCode code) {
  return kErrors[static_cast<std::size_t>(code)];
}

// The text VB shows for code.
constexpr std::string_view DescriptionOf(ErrorCode code) {
  return KindOf(code).text;
}

class Error : public std::runtime_error {
 public:
  // The error code with VB's text for it.
  explicit Error(ErrorCode code) : Error(code, std::string(DescriptionOf(code))) {}
  // The error code with a description of its own (the callee's words).
  Error(ErrorCode code, const std::string& description)
      : std::runtime_error(description), code_(code) {}
  // A failure told only by its description.
  explicit Error(const std::string& description) : Error(ErrorCode::kFailed, description) {}

  ErrorCode Code() const { return code_; }
  std::string Description() const { return what(); }

 private:
  ErrorCode code_;
};

}  // namespace tessaly::base
