#pragma once

#include <QFlags>

// Which client-area edges a control keeps its distance to when the window
// size differs from the design size.
enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

inline constexpr Anchors akLeftTop = Anchors(Anchor::Left) | Anchor::Top;
inline constexpr Anchors akTopRight = Anchors(Anchor::Top) | Anchor::Right;
inline constexpr Anchors akLeftBottom = Anchors(Anchor::Left) | Anchor::Bottom;
inline constexpr Anchors akAll = Anchors(Anchor::Left) | Anchor::Top | Anchor::Right | Anchor::Bottom;
