#pragma once

// Small questions to objects on the accessibility bus through libatspi,
// shared by the parts of AtspiAccessibility. Every function that returns an
// object returns a new reference, or null.
#include <atspi/atspi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::session::atspi {

// Deep enough for every file manager's tool bar and location bar.
inline constexpr int kMostDepth = 14;

// The failure's message, and the failure let go ("no answer" when there is none).
std::string take(GError* failure);
// Drops what libatspi's cache holds of these bits of the object, so that they are asked afresh.
void forget(AtspiAccessible* object, unsigned bits);
std::string nameOf(AtspiAccessible* object);
AtspiRole roleOf(AtspiAccessible* object);
bool hasState(AtspiAccessible* object, AtspiStateType state);
std::optional<std::string> textOf(AtspiAccessible* object);
std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* object);
void release(std::vector<AtspiAccessible*>& objects);
AtspiAccessible* findFirst(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted,
                           const std::vector<AtspiRole>& skipped, int depth = 0);
AtspiAccessible* findShallowest(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted);
// The roles whose subtrees are large and hold no widget a folder is read from.
const std::vector<AtspiRole>& bulkyRoles();
AtspiAccessible* findToolBar(AtspiAccessible* frame);
int leftEdge(AtspiAccessible* object);
// Whether the object shows now, asked afresh.
bool isShowing(AtspiAccessible* object);

}  // namespace quorvel::session::atspi
