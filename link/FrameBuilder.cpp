#include "link/FrameBuilder.h"

#include "form/Form1.h"
#include "link/Frame.h"
#include "link/ParamFrames.h"

namespace zeltra {

namespace {
std::uint8_t byteOf(int v)
{
    // Never wrap a value that is out of range into a different one.
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace

Bytes buildFrame(const Form1& form, int code)
{
    switch (code) {
    case 1: {
        Bytes f = makeFrame(9, 0x01, byteOf(form.CommandArg));
        return f;
    }
    case 11: {
        Bytes f = makeFrame(12, byteOf(form.RecallGroup), byteOf(form.RecallMode));
        f[9] = 0x10;
        f[10] = byteOf(form.LoadBlock);
        f[11] = 0x08;
        return f;
    }
    default:
        return buildParamFrame(form, code);
    }
}

} // namespace zeltra
