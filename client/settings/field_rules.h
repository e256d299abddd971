#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tollvex {

// The state of a settings check box, as the game's files write it: "0", "1" or "2".
enum class BoxState { Unchecked = 0, Checked = 1, Greyed = 2 };

std::optional<BoxState> BoxStateFromNumber(int number);
QString BoxStateText(BoxState state);
// The state a text gives: exactly "0", "1" or "2"; none for any other text.
std::optional<BoxState> BoxStateFromText(const QString& text);

// The rating categories, always handled in this order.
enum class RatingCategory { RC, SS, ST, SW };
inline constexpr std::array<RatingCategory, 4> RatingCategories{RatingCategory::RC, RatingCategory::SS,
                                                                RatingCategory::ST, RatingCategory::SW};

// The captions of Frame_open_server: before the first unlock, and after it.
QString InitialOpenServerCaption();
QString OpenServerCaption(const QString& openServerFlag);

// Which states count as on for each rule.
bool LatencyFieldEnabled(BoxState latencyState);
bool LpiFieldsEnabled(BoxState lpiState);
bool RatingFieldsEnabled(BoxState categoryState, BoxState lpiState);
// The open-server options are allowed only by a flag of exactly "y".
bool OpenServerAllowed(const QString& openServerFlag);
bool OpenServerFieldsEnabled(BoxState openServerState, const QString& openServerFlag);

} // namespace tollvex
