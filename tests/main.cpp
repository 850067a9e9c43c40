#include <gtest/gtest.h>

#include "platform/Application.h"

#include "support/TestEnvironment.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets need an application object; tests run with the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's application object: an exception out of an event handler is shown, as in main().
    ardeno::platform::Application app(argc, argv);
    ardeno::test::installTestEnvironment();
    return RUN_ALL_TESTS();
}
