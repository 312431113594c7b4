#pragma once

namespace zeltra {

// Which sender builds and writes the frame of a command code.
enum class Sender { None, A, B, Bulk };

Sender senderOf(int code);

} // namespace zeltra
