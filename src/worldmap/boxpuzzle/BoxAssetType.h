#pragma once
// The pieces of the box-pushing puzzle and the bit flags a board cell holds for them.
namespace tessary::LittleGame {

// Scripts see the members by their Chinese names (_无, _地面, _墙体, _终点, _箱子, _人物, _终点_箱子).
enum class AssetType : int { None = 0, Ground = 1, Wall = 2, Goal = 3, Box = 4, Player = 5, GoalWithBox = 6 };

namespace CellBits {
inline constexpr int Ground = 1;
inline constexpr int Wall = 2;
inline constexpr int Goal = 4;
inline constexpr int Player = 256;
inline constexpr int Box = 512;
inline constexpr int GoalWithBox = Goal | Box;  // 516
inline constexpr int All = Ground | Wall | Goal | Player | Box;
}  // namespace CellBits

}  // namespace tessary::LittleGame
