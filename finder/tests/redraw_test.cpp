/*
 * Checks that the guard turns redraw back on when an exception unwinds its scope, and that it asks
 * for the handle again then, so the window switched on is 8 and not 7.
 */
#include "finder/redraw.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/memory/testing/recording_platform.h"

namespace tessaly::finder {
namespace {

TEST(RedrawSuspensionTest, ResumesOnEveryPathAndReadsTheHandleAgain) {
  host::memory::RecordingPlatform platform;
  host::WindowHandle handle = 7;
  try {
    const RedrawSuspension redraw(platform, [&] { return handle; });
    handle = 8;
    throw std::runtime_error("walk failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"Redraw off 7", "Redraw on 8"}));
}

}  // namespace
}  // namespace tessaly::finder
