// tumblewick: the desktop window, or with --headless the scripted driver.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "shell/GameApplication.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioPlayer.h"
#include "host/CommandLine.h"
#include "host/DesktopHost.h"
#include "host/DesktopJavaSide.h"
#include "host/Driver.h"

// Parses the arguments, then runs one application object either in the desktop window or under the
// script driver, and returns that run's code. Help returns 0; bad arguments or an unreadable
// script return 2. The inner block sets the end of the run: scenes are reset while the application
// still lives, the application is destroyed at the closing brace, and the audio player is released
// last.
int main(int argc, char** argv) {
    tw::HostOptions options;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    switch (tw::parseCommandLine(args, options, error)) {
        case tw::CommandLineResult::Help:
            std::cout << tw::commandLineUsage();
            return 0;
        case tw::CommandLineResult::Error:
            std::cerr << "tumblewick: " << error << "\n" << tw::commandLineUsage();
            return 2;
        case tw::CommandLineResult::Run:
            break;
    }

    int code = 0;
    {
        std::unique_ptr<tw::Application> app = createGameApplication();
        if (options.headless) {
            // A path of "-" plays the script from standard input, so one can be piped in; any
            // other path is opened before the driver starts.
            if (options.scriptPath == "-") {
                code = tw::runDriver(options, *app, std::cin, std::cout, std::cerr);
            } else {
                std::ifstream script(options.scriptPath);
                if (!script) {
                    std::cerr << "tumblewick: the script " << options.scriptPath << " cannot be read\n";
                    return 2;
                }
                code = tw::runDriver(options, *app, script, std::cout, std::cerr);
            }
        } else {
            tw::playJavaSideOnDesktop();
            code = tw::runDesktop(options, *app, std::cerr);
            tw::stopPlayingJavaSide();
        }
        // Scenes go before the application and the services they use.
        tw::Director::reset();
    }
    tw::AudioPlayer::setInstance(nullptr);
    return code;
}
