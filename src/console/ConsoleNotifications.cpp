/*
 * Answers an authorization request within the call itself, whatever the options, and prints each
 * notification at once, so nothing is kept between calls.
 */
#include "console/ConsoleNotifications.h"

#include "console/TerminalInput.h"
#include "platform/DisplayText.h"

namespace quorvel {

void ConsoleNotifications::requestAuthorization(
    int, std::function<void(bool granted, std::optional<PlatformError>)> completion) {
    if (completion) completion(true, std::nullopt);
}

void ConsoleNotifications::add(const NotificationRequest& request) {
    printLine("\U0001F514 " + displayText(request.title) + ": " + displayText(request.body));
}

}  // namespace quorvel
