#include "widgets/EqGroups.h"

#include "form/Form1.h"

namespace zeltra {

EqGroups::EqGroups(Form1& form) : f_(form) {}

void EqGroups::initialise() {}

} // namespace zeltra
