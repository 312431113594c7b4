#pragma once

#include "form/Form2.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Scheduler.h"
#include "toolkit/SerialPort.h"
#include "widgets/ucEQLine.h"
#include "widgets/ucSlider.h"

#include <array>
#include <cstdint>
#include <string>

namespace zeltra {

// The platform facilities the window works through.
struct Platform {
    Scheduler& scheduler;
    SerialPort& port;
    Dialogs& dialogs;
};

// Every control of the main window and every field of the link, as plain state.
// Behaviour lives in the subsystems that act on it.
class Form1 {
public:
    explicit Form1(Platform platform);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    Scheduler& scheduler;
    SerialPort& MSComm1;
    Dialogs& dialogs;

    static constexpr const char* Caption = "ZELTRA";

    // Link fields. Flags are the system's 16-bit -1/0, kept here as bool.
    int PendingCommand = 0;
    int CommandArg = 0;
    int CommandIndex = 0;
    int LoadBlock = 0;
    int RecallGroup = 0;
    int RecallMode = 0;
    int PollCount = 0;
    int SendCount = 0;
    std::string RxHex;
    Bytes TxFrame;
    const Bytes PollByte{0xD7};
    bool EqSendEnabled = false;
    // Set by a connect click, cleared when the link goes online or offline: while the load it
    // starts is polling or sending, offline handlers must leave the link's timers alone.
    bool ConnectLoad = false;
    std::array<std::uint8_t, 5> LockFlags{};
    std::string SlotText;

    Timer Timer1; // poll
    Timer Timer2; // sender A
    Timer Timer3; // sender B
    Timer Timer4; // bulk sender

    // Window and link controls.
    Form2 splash;
    ComboBox Combo1;
    Label Label8{"脱 机 状 态", colors::Red};
    Label Label9{"", colors::Blue};
    TabStrip XTab1{{"音乐参数调节", "麦克风参数调节", "效果参数调节", "中置及环绕参数", "超低音及音量设定"}};
    MenuItem mnuexit{"退出"};
    MenuItem mnulianji{"联机"};
    MenuItem mnutuoji{"脱机"};
    Button Command10{"退出"};

    // ---- Top strip ----------------------------------------------------------------------
    // Controls only the window draws (static captions, group titles) have no model here.
    Button Command13{"BGM"}; // music input: "BGM", "AUX", "VCR"
    TextBox M_Vtxt{"0"};
    Slider M_VSlide1{0, 80, 0}; // upper end follows the microphone maximum volume
    TextBox Text2{"0"};
    Slider Yvslide1{0, 80, 0}; // upper end follows the music maximum volume
    // (0) effect volume, upper end follows the effect maximum volume; (1) effect ratio.
    std::array<Slider, 2> ctSlide1{Slider{0, 50, 0}, Slider{0, 100, 0}};
    std::array<TextBox, 2> Text8{TextBox{"0"}, TextBox{"混响 100%"}};
    Button Command7{"保存参数到电脑"};
    Button Command8{"保存参数到设备"};
    Button Command9{"从电脑中调用"};
    Button Command18{"效果模式调用"};

    // ---- Tab 0: music -------------------------------------------------------------------
    std::array<ucSlider, 11> ucSlider2;
    ucEQLine ucEQLine2{EqRange::Full};
    Button Command16{"REST"};
    std::array<Slider, 3> ySlide1{Slider{0, 80, 0}, Slider{0, 80, 0}, Slider{0, 80, 0}};
    std::array<TextBox, 3> Text3{TextBox{"0"}, TextBox{"0"}, TextBox{"0"}};
    std::array<Slider, 1> ctSlide10{Slider{0, 155, 0}};
    std::array<TextBox, 1> Text19{TextBox{"20"}};
    Slider YpSlide1{0, 100, 50};
    TextBox Text4{"LR 50%"};
    // Key 0, then -1..-6, then +1..+6.
    std::array<Button, 13> Ybcnd{Button{"<>"}, Button{"b1"}, Button{"b2"}, Button{"b3"}, Button{"b4"},
                                 Button{"b5"}, Button{"b6"}, Button{"#1"}, Button{"#2"}, Button{"#3"},
                                 Button{"#4"}, Button{"#5"}, Button{"#6"}};
    TextBox Text5{"0"};
    Button Command4{"0"};

    // ---- Tab 1: microphone ----------------------------------------------------------------
    std::array<ucSlider, 13> ucSlider1;
    ucEQLine ucEQLine1{EqRange::Full}; // the microphone graph, of the full-range class
    Button Command1{"REST"};
    Button Command3{"180"}; // the microphone phase alone starts at 180
    CheckBox Check1{" 反馈抑制"};
    std::array<Slider, 1> MdSlide1{Slider{0, 155, 0}};
    std::array<TextBox, 1> MdTxt{TextBox{"20"}};

    // ---- Tab 2: effects -------------------------------------------------------------------
    ListBox List1{{"关", "LR回声", "立体声回声", "单声道回声"}};
    Button Command5{"0"};
    // (0) L level, (1) L time, (2) low cut, (3) high cut, (4) R level, (5) R time.
    std::array<Slider, 6> HcSlide1{Slider{0, 100, 0},      Slider{0, 100, 0}, Slider{0, 472, 0},
                                   Slider{400, 1800, 400}, Slider{0, 100, 0}, Slider{0, 100, 0}};
    std::array<TextBox, 6> Text7{TextBox{"0%"},   TextBox{"0ms"}, TextBox{"20HZ"},
                                 TextBox{"4KHZ"}, TextBox{"0%"},  TextBox{"0ms"}};
    // The column heads over the four echo level and time sliders.
    std::array<Label, 4> Label12{Label{"L"}, Label{"L"}, Label{"R"}, Label{"R"}};
    // Of this array only the captions of the right-channel echo sliders change state; the
    // other members are static text the window draws.
    std::array<Label, 24> Label3 = [] {
        std::array<Label, 24> labels;
        labels[22].setCaption("回声延时");
        labels[23].setCaption("回声速度");
        return labels;
    }();
    ListBox List2{{"关", "小房间", "房间 A", "房间 B", "小礼堂A", "小礼堂B", "大礼堂A", "大礼堂B"}};
    Button Command6{"0"};
    // (0) delay, (1) time, (2) low cut, (3) high cut.
    std::array<Slider, 4> ReSlide2{Slider{0, 100, 0}, Slider{0, 100, 0}, Slider{0, 472, 0}, Slider{400, 1800, 400}};
    std::array<TextBox, 4> Text9{TextBox{"0ms"}, TextBox{"0s"}, TextBox{"20HZ"}, TextBox{"4KHZ"}};
    std::array<ucSlider, 3> ucSlider3; // echo EQ
    std::array<ucSlider, 4> ucSlider7; // reverb EQ: the device's bands 3..6
    ucEQLine ucEQLine3{EqRange::Full}; // echo EQ
    ucEQLine ucEQLine6{EqRange::Full}; // reverb EQ, in the echo graph's place, hidden at start
    Button Command17{"回声均衡"};
    Button Command20{"REST"}; // echo EQ
    Button Command21{"REST"}; // reverb EQ, hidden with its graph at start

    // ---- Tab 3: centre and surround -------------------------------------------------------
    // (0) music, (1) microphone, (2) effect to centre, (3) centre volume.
    std::array<Slider, 4> ctSlide2{Slider{0, 80, 0}, Slider{0, 80, 0}, Slider{0, 80, 0}, Slider{0, 80, 0}};
    std::array<TextBox, 4> Text11{TextBox{"0"}, TextBox{"0"}, TextBox{"0"}, TextBox{"0"}};
    Button Command14{"0"};
    std::array<ucSlider, 3> ucSlider4; // centre EQ
    ucEQLine ucEQLine4{EqRange::Full};
    Button Command23{"REST"};
    // (0) music, (1) microphone, (2) effect to surround, (3) surround delay, never shown,
    // (4) surround master volume.
    std::array<Slider, 5> ctSlide3{Slider{0, 80, 0}, Slider{0, 80, 0}, Slider{0, 80, 0}, Slider{0, 100, 0},
                                   Slider{0, 80, 0}};
    std::array<TextBox, 5> Text10{TextBox{"0"}, TextBox{"0"}, TextBox{"0"}, TextBox{"0"}, TextBox{"0"}};
    Button Command15{"0"};
    std::array<ucSlider, 3> ucSlider5; // surround EQ
    ucEQLine ucEQLine5{EqRange::Full};
    Button Command24{"REST"};

    // ---- Tab 4: subwoofer and volume settings ---------------------------------------------
    // (0) volume, (1) crossover, (2) low cut.
    std::array<Slider, 3> ctSlide4{Slider{0, 80, 0}, Slider{0, 250, 0}, Slider{0, 100, 0}};
    std::array<TextBox, 3> Text12{TextBox{"0"}, TextBox{"20HZ"}, TextBox{"20"}};
    Button Command2{"0"};
    std::array<ucSlider, 5> ucSlider6; // subwoofer EQ
    ucEQLine ucEQLine11{EqRange::Low}; // the one low-range graph
    Button Command22{"REST"};
    Slider ctSlide5{0, 30, 30}; // microphone maximum volume, shown as position + 50
    TextBox Text13{"80"};
    Slider ctSlide6{0, 80, 0}; // microphone initial volume
    TextBox Text14{"0"};
    Slider ctSlide7{0, 30, 30}; // music maximum volume, shown as position + 50
    TextBox Text15{"80"};
    Slider ctSlide8{0, 80, 0}; // music initial volume
    TextBox Text16{"0"};
    Slider ctSlide9{0, 80, 0}; // subwoofer volume while singing
    TextBox Text17{"0"};
    Slider ctSlide11{0, 50, 50}; // effect maximum volume
    TextBox Text21{"50"};
    Slider VScroll3{1, 8, 1}; // subwoofer switching time in seconds; up increases
    TextBox Text18{"1s"};
    Button Command11{"自动"};
    Button Command12{"开"};

    // ---- Hidden panels ------------------------------------------------------------------
    Frame Frame4{"效果模式调用"};
    // User modes 1..8, then preset effects 1..8.
    std::array<OptionButton, 16> mOption = [] {
        std::array<OptionButton, 16> options;
        for (std::size_t i = 0; i < 8; ++i) {
            options[i].setCaption("  模式" + std::to_string(i + 1));
            options[i + 8].setCaption("  效果" + std::to_string(i + 1));
        }
        return options;
    }();
    Button Command19{"取消"};
    Frame Frame6{"加锁"};
    std::array<CheckBox, 5> Check2{CheckBox{"麦克风音量"}, CheckBox{"音乐音量"}, CheckBox{"效果音量"},
                                   CheckBox{"参量均衡"}, CheckBox{"效果参数"}};
    Button Command25{"确定"};

    // Online: the port is open and the connect item is disabled.
    bool online() const { return MSComm1.isOpen() && !mnulianji.enabled(); }
};

} // namespace zeltra
