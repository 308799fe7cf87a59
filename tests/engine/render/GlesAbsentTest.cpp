// Where the GPU renderer was not built, its comparison tests are not either; this one
// says so in the test report instead of leaving them out silently.
#include <gtest/gtest.h>

#if !TW_HAVE_GLES
TEST(GlesRendererAbsent, ComparisonsAreSkipped) {
    GTEST_SKIP() << "the GPU renderer is not built here: no EGL or GLES 2 development files when it was "
                    "configured (scripts/install-deps.sh installs them)";
}
#endif
