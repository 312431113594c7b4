#pragma once

#include <string>

namespace zeltra {

// Windows speaks UTF-16; the rest of the program UTF-8. Windows only (toolkit/WideTextWin.cpp).
std::wstring toWide(const std::string& utf8);
std::string fromWide(const std::wstring& utf16);

} // namespace zeltra
