#pragma once

#include <QIcon>

// The icons the window uses, from the desktop's icon theme, drawn here when
// the theme has none (a bare system has no theme at all), so that a mark
// never goes missing.
namespace FallbackIcons {

// A padlock: a world that connects securely.
QIcon secure();
// An eye, open or struck through: the password shown in clear, or hidden.
QIcon passwordShown();
QIcon passwordHidden();

} // namespace FallbackIcons
