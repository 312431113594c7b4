#include "ui/Handlers.h"

#include "form/Form1.h"

namespace zeltra {

Handlers::Handlers(Form1& form) : f_(form) {}

} // namespace zeltra
