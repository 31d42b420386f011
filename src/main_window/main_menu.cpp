/*
 * Maps the menu's link commands to page paths and puts together the About text, without touching
 * any window.
 */
#include "main_window/main_menu.h"

namespace vextral::menu {

std::string_view pageOfCommand(unsigned command) {
    switch (command) {
        case kCorlane:
            return kCorlanePage;
        case kSelfHostedServer:
            return kSelfHostedServerPage;
        case kMobileClient:
            return kMobileClientPage;
        case kMoreTutorials:
            return kMoreTutorialsPage;
        default:
            // The empty view is how runMenuCommand tells a link from a command it has to carry out
            // itself.
            return {};
    }
}

std::string aboutText() {
    std::string text = std::string("特别感谢：\r\n") + VEXTRAL_N2N_SOURCE_URL + "\r\n" +
                       VEXTRAL_N2N_COMMUNITY_BUILD_URL + "\r\n" + VEXTRAL_USER_GROUP_NUMBER;
#ifdef VEXTRAL_SIMULATION_BUILD
    text += std::string("\r\n\r\n") + std::string(kSimulationBuildNote);
#endif
    return text;
}

}  // namespace vextral::menu
