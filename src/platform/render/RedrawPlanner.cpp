/*
 * Decides each turn's redraw from the views' screen damage and display generation, and drewWhole
 * records the generation a whole drawing showed.
 */
#include "platform/render/RedrawPlanner.h"

#include "platform/ui/View.h"

namespace platform {

RedrawPlanner::Plan RedrawPlanner::next(bool outsideChange)
{
    // Taken before the choice, so a Whole plan also clears the damage.
    const Rect damage = View::takeScreenDamage();
    if (outsideChange || !drawnOnce_ || View::displayGeneration() != drawnGeneration_) return {Kind::Whole, {}};
    if (damage.isEmpty()) return {};
    return {Kind::Part, damage};
}

void RedrawPlanner::drewWhole()
{
    drawnOnce_ = true;
    drawnGeneration_ = View::displayGeneration();
    View::takeScreenDamage();
}

}  // namespace platform
