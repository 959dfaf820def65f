// Placeholder: being written.
#include "frame/numerics.h"
namespace mg {
Numerics::Numerics(TimeOfDaySource clock) : clock_(std::move(clock)) {}
TimeOfDay systemTimeOfDay() { return {}; }
std::string NumberText(Single) { return " 0"; }
std::string NumberText(Double) { return " 0"; }
}  // namespace mg
