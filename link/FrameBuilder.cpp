/*
 * Builds a command frame: codes 1 and 11 are laid out here from the form's fields, and every other
 * code goes to the parameter tables.
 */
#include "link/FrameBuilder.h"

#include "form/Form1.h"
#include "link/Frame.h"
#include "link/ParamFrames.h"

namespace zeltra {

Bytes buildFrame(const Form1& form, int code)
{
    switch (code) {
    case 1:
        return makeFrame(9, 0x01, clampToByte(form.CommandArg));
    case 11: {
        Bytes f = makeFrame(12, clampToByte(form.RecallGroup), clampToByte(form.RecallMode));
        // Code 11's frame is 12 bytes, so makeFrame writes a count of 5; bytes 9 to 11 are filled
        // here.
        f[9] = 0x10;
        f[10] = clampToByte(form.LoadBlock);
        f[11] = 0x08;
        return f;
    }
    default:
        return buildParamFrame(form, code);
    }
}

} // namespace zeltra
