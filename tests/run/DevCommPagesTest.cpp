// The external-control tab and its sub-pages offscreen: the kind table, defaults, restore, saves, and
// the tests the pages run against a pty peer.
#include "../camera/CameraTestSupport.h"
#include "../platform/PtyPair.h"
#include "../platform/RtuPeer.h"
#include "../platform/TextPeer.h"

#include "CDlgCustProtocolEditor.h"
#include "CDlgScommOptions.h"
#include "CDlgTcpipOptions.h"
#include "CPageCustomScomm.h"
#include "CPageDevComm.h"
#include "CPageModbusRTU.h"
#include "CPageTestCustSlave.h"
#include "CScommFreeSlave.h"
#include "MessageBoxSeam.h"
#include "ProgramGlobalsReset.h"
#include "SeamDoubles.h"
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class PagesFixture : public ::testing::Test {
protected:
    // Each test starts from reset globals. Message boxes go to m_boxes, which records each
    // question and answers from its script. The devices folder is created because the pages read
    // and write custscomm.ptcl there.
    void SetUp() override
    {
        ResetProgramGlobals();
        SetMessageBoxHost(&m_boxes);
        QDir(m_folder.Path()).mkpath(QStringLiteral("devices"));
    }
    // The host is removed so that no later code reaches m_boxes after this fixture is destroyed.
    void TearDown() override { SetMessageBoxHost(nullptr); }
    QStringList Asked() const
    {
        QStringList texts;
        for (const MessageRequest& r : m_boxes.asked) texts << r.text;
        return texts;
    }
    // The raw bytes of the profile, or empty when it cannot be read. Tests compare these bytes to
    // show that a cancelled page wrote nothing.
    QByteArray IniBytes() const
    {
        QFile file(ProfilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The fallback -99 tells a missing key apart from the -1 that pages write for no selection.
    int IoKey(const char* key, int fallback = -99) const
    {
        return ProfileReadInt(QStringLiteral("IOMODULE"), QString::fromLatin1(key), fallback);
    }
    // Pumps the event loop in 20 ms slices so that receptions queued by the slave reach the page.
    // It gives up silently after 5 s, and the caller's own check then reports the failure.
    void WaitFor(const std::function<bool()>& done) const
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    ProgramFolder m_folder;
    ScriptedMessageBoxHost m_boxes;
};

}  // namespace

TEST_F(PagesFixture, KindTableShowsAndEnablesTheRightControls)
{
    CPageDevComm page;
    struct Row {
        int kind;
        bool combo, label, button, modbus, custom, slave, motion, io, pulse, output, address, timeout;
    };
    // Each row gives a kind index, which controls are visible (port combo, label and button, the
    // Modbus, custom and slave pages, motion input, IO boxes), and which are enabled. Pulse,
    // output and falling edge share one column. For example, kind 2 shows the port combo and
    // button with the Modbus page, while kind 6 shows only the button and the slave page.
    const Row rows[] = {
        {0, false, false, false, false, false, false, false, false, true, false, false, false},
        {1, false, true, false, false, false, false, false, true, true, true, false, false},
        {2, true, true, true, true, false, false, false, false, true, true, true, true},
        {3, true, true, false, false, false, false, true, false, true, true, false, true},
        {4, true, true, true, false, true, false, false, false, true, true, true, true},
        {5, true, true, true, false, false, true, false, false, false, false, false, true},
        {6, false, false, true, false, false, true, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        page.KindCombo()->setCurrentIndex(r.kind);
        const std::string at = "kind " + std::to_string(r.kind);
        EXPECT_EQ(page.PortCombo()->isVisibleTo(&page), r.combo) << at;
        EXPECT_EQ(page.PortLabel()->isVisibleTo(&page), r.label) << at;
        EXPECT_EQ(page.PortButton()->isVisibleTo(&page), r.button) << at;
        EXPECT_EQ(page.ModbusPage()->isVisibleTo(&page), r.modbus) << at;
        EXPECT_EQ(page.CustomPage()->isVisibleTo(&page), r.custom) << at;
        EXPECT_EQ(page.SlavePage()->isVisibleTo(&page), r.slave) << at;
        EXPECT_EQ(page.MotionInputEdit()->isVisibleTo(&page), r.motion) << at;
        EXPECT_EQ(page.IoBoxes()->isVisibleTo(&page), r.io) << at;
        // Pulse, output, falling edge, address and timeout are checked for enabled state rather
        // than visibility.
        EXPECT_EQ(page.PulseEdit()->isEnabled(), r.pulse) << at;
        EXPECT_EQ(page.OutputBox()->isEnabled(), r.output) << at;
        EXPECT_EQ(page.FallingBox()->isEnabled(), r.output) << at;
        EXPECT_EQ(page.AddressEdit()->isEnabled(), r.address) << at;
        EXPECT_EQ(page.TimeoutEdit()->isEnabled(), r.timeout) << at;
        if (r.kind == 1) {
            EXPECT_EQ(page.PortLabel()->text(), QStringLiteral("仅用于专用控制器"));
        }
        // Choosing kind 5 creates the slave that its page shows.
        if (r.kind == 5) {
            EXPECT_NE(page.SlavePage()->Slave(), nullptr);
        }
    }
}

TEST_F(PagesFixture, DefaultsSavesAndRestoreThenCancel)
{
    // Written before the page opens; no page writes this key, so saving must leave the 3 in place.
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("trig_datapos"), 3);
    {
        CPageDevComm page;
        // The profile is otherwise empty, so every value comes from the page's defaults.
        const DevCommOptions& v = page.Values();
        EXPECT_EQ(v.timeoutMs, 500);
        EXPECT_EQ(v.pulseMs, 301);
        EXPECT_EQ(v.serial.baud, 9600);
        EXPECT_EQ(v.serial.dataBits, 8);
        EXPECT_EQ(v.serial.stopBits, 1);
        EXPECT_EQ(v.moduleAddress, 1);
        EXPECT_EQ(v.motionInput, 5);
        // result_memtype defaults to 1, and no combo entry carries that value, so nothing is
        // selected.
        EXPECT_EQ(page.ModbusPage()->WriteCombo()->currentIndex(), -1);  // result_memtype 1 is no entry
        // No protocol file exists yet, so reading it fails and the page reports the error in a
        // message box.
        EXPECT_TRUE(Asked().contains(QStringLiteral("读取自定义协议文件错误")));
        page.PulseEdit()->setText(QStringLiteral("3000"));
        QString error;
        EXPECT_TRUE(page.CheckNumbers(&error)) << error.toStdString();
        page.SaveOptions();
        // After saving, the edit keeps the typed 3000, while the profile gets 1500 for
        // notify_duration.
        EXPECT_EQ(page.PulseEdit()->text(), QStringLiteral("3000"));  // shown as typed until reloaded
    }
    EXPECT_EQ(IoKey("notify_duration"), 1500);
    // A combo with no selection is saved as -1.
    EXPECT_EQ(IoKey("result_memtype"), -1);
    EXPECT_EQ(IoKey("cust_scomm_trig_memtype"), -1);  // no protocol: nothing to select
    EXPECT_EQ(IoKey("trig_datapos"), 3);               // no page writes it
    // Saving with no protocol writes an empty protocol file, which the next part compares against.
    EXPECT_TRUE(QFile::exists(m_folder.Path(QStringLiteral("devices/custscomm.ptcl"))));  // written empty

    const QByteArray before = IniBytes();
    const QByteArray protocolBefore = [&] {
        QFile f(m_folder.Path(QStringLiteral("devices/custscomm.ptcl")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        CPageDevComm page;
        // RestoreDefaults changes only the controls: timeout 800, pulse 200, write type 5. The
        // page is destroyed without SaveOptions, which stands for Cancel, so the profile and the
        // protocol file keep their bytes.
        page.RestoreDefaults();
        EXPECT_EQ(page.TimeoutEdit()->text(), QStringLiteral("800"));
        EXPECT_EQ(page.PulseEdit()->text(), QStringLiteral("200"));
        EXPECT_EQ(page.ModbusPage()->WriteCombo()->currentData().toInt(), 5);
        // "x" is not a number, so CheckNumbers fails and fills in a message.
        page.PulseEdit()->setText(QStringLiteral("x"));
        QString error;
        EXPECT_FALSE(page.CheckNumbers(&error));
        EXPECT_FALSE(error.isEmpty());
    }  // the dialog was cancelled: nothing saved
    EXPECT_EQ(IniBytes(), before);
    QFile f(m_folder.Path(QStringLiteral("devices/custscomm.ptcl")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), protocolBefore);
}

TEST_F(PagesFixture, ModbusTestReadsThePtySlave)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // The peer answers Modbus RTU on the master side, with holding register 2 set to 1234. COM1,
    // which is port index 0 of the serial record, is mapped to the pty's slave path.
    RtuPeer peer(pty.Master());
    peer.WithMap([](modbus_mapping_t& m) { m.tab_registers[2] = 1234; });
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    CPageModbusRTU page;
    SerialRecord serial{0, 9600, 8, 0, 0};
    const int timeout = 300, station = 1;
    page.SetTabValues(&serial, &timeout, &station);
    // The read area is chosen by its data value 3, not by its position. With trigger address 2 the
    // page reads 1234 and shows it with four decimals.
    page.ReadCombo()->setCurrentIndex(page.ReadCombo()->findData(3));
    page.TriggerTypeCombo()->setCurrentIndex(2);
    page.TriggerAddressEdit()->setText(QStringLiteral("2"));
    page.TestRead();
    EXPECT_EQ(page.ResultText(), QStringLiteral("读写结果: 1234.0000"));
    // Writing 77 with write type 6 lands in holding register 0, as the peer's map confirms.
    page.WriteCombo()->setCurrentIndex(page.WriteCombo()->findData(6));
    page.ResultTypeCombo()->setCurrentIndex(2);
    page.TestValueEdit()->setText(QStringLiteral("77"));
    page.TestWrite();
    EXPECT_EQ(page.ResultText(), QStringLiteral("读写结果: 成功"));
    peer.WithMap([](modbus_mapping_t& m) { EXPECT_EQ(m.tab_registers[0], 77); });

    // The port is held exclusively by `holder`, so the page cannot open it. It reports this in a
    // message box and leaves the previous result text as it was.
    SerialPort holder;  // another program holds the port
    std::string error;
    ASSERT_TRUE(holder.Open(pty.Path(), LineSettings{}, &error)) << error;
    page.TestRead();
    EXPECT_EQ(Asked().back(), QStringLiteral("无法打开通信端口"));
    EXPECT_EQ(page.ResultText(), QStringLiteral("读写结果: 成功"));
}

TEST_F(PagesFixture, CustomPageTestsEditsAndSavesCommands)
{
    m_folder.Write(QStringLiteral("devices/custscomm.ptcl"),
                   "custscomm.ptcl 1\n1\t1\t4\tfloat\tRD {addr}\\r\tOK {value}\\r\n2\t1\t0\tint\tRD {addr}\\r\tOK {value}\\r\n"
                   "5\t2\t2\tset\tWR {addr} {value}\\r\tOK\\r\n");
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // The peer answers "OK 2.5" to any request starting with RD and "OK" to anything else. It
    // records each request without its CR.
    TextPeer peer(pty.Master(), [](const std::string& r) -> std::string { return r.rfind("RD", 0) == 0 ? "OK 2.5\r" : "OK\r"; });
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    // The stored trigger type 2 selects read command id 2 when the page opens.
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("cust_scomm_trig_memtype"), 2);
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("cust_scomm_result_memtype"), 5);
    CPageCustomScomm page;
    SerialRecord serial;
    const int timeout = 300;
    page.SetTabValues(&serial, &timeout, nullptr);
    // The file is valid, so opening the page asks nothing.
    EXPECT_TRUE(m_boxes.asked.empty());
    EXPECT_EQ(page.ReadCombo()->count(), 2);
    EXPECT_EQ(page.ReadCombo()->currentData().toInt(), 2);
    const struct {
        int id;
        const char* shown;
    } reads[] = {{1, "命令发送成功,返回值: 2.50"}, {2, "命令发送成功,返回值: 2"}};
    for (const auto& r : reads) {
        page.ReadCombo()->setCurrentIndex(page.ReadCombo()->findData(r.id));
        page.TestCommand();
        EXPECT_EQ(page.ResultText(), QString::fromUtf8(r.shown));
    }
    page.TestKindCombo()->setCurrentIndex(1);
    page.TestValueEdit()->setText(QStringLiteral("9"));
    page.TestCommand();
    EXPECT_EQ(page.ResultText(), QStringLiteral("命令发送成功"));
    // The write command's placeholders are filled with address 0 and value 9.
    EXPECT_EQ(peer.Requests().back(), "WR 0 9");
    EXPECT_FALSE(page.Protocol().IsOpen());  // the test closes its link

    // The editor works on the read commands of the page's own protocol. Column 3 is the request
    // and column 4 the reply, shown with their escapes.
    CDlgCustProtocolEditor editor(kCustReadCommand, page.Protocol());
    ASSERT_EQ(editor.Table()->rowCount(), 2);
    EXPECT_EQ(editor.Table()->item(0, 3)->text(), QStringLiteral("RD {addr}\\r"));
    editor.Table()->item(1, 4)->setText(QStringLiteral("no value\\r"));
    // A read reply without {value} is refused, and the whole protocol stays as it was.
    EXPECT_FALSE(editor.Apply());  // a read needs {value}: refused, the protocol unchanged
    EXPECT_EQ(page.Protocol().GetCmdAt(kCustReadCommand, 1)->reply, "OK {value}\r");
    editor.Table()->item(1, 4)->setText(QStringLiteral("= {value}\\r"));
    editor.AddRow();
    editor.Table()->item(2, 3)->setText(QStringLiteral("NEW\\r"));
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(page.Protocol().GetCmdCount(kCustReadCommand), 3);
    // The new row gets id 6, one above the largest id in use in either list (5).
    EXPECT_EQ(page.Protocol().GetCmdAt(kCustReadCommand, 2)->id, 6);  // after every identifier in use
    page.FillCommandList(kCustReadCommand, page.ReadCombo());
    // After the lists are refilled the combo has no selection, so saving writes -1 for
    // cust_scomm_trig_memtype.
    EXPECT_EQ(page.ReadCombo()->currentIndex(), -1);
    ASSERT_TRUE(page.SaveOptions());
    EXPECT_EQ(IoKey("cust_scomm_trig_memtype"), -1);
    CCustProtocol reread;
    // Reading the file back shows the edited reply and the untouched write command.
    ASSERT_TRUE(reread.Read(CustProtocolPath(QFile::encodeName(m_folder.Path()).toStdString())));
    EXPECT_EQ(reread.GetCmdAt(kCustReadCommand, 1)->reply, "= {value}\r");
    EXPECT_EQ(reread.GetCmdCount(kCustWriteCommand), 1);
}

TEST_F(PagesFixture, FreeSlaveTerminalShowsHexAndSendsLines)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    CPageTestCustSlave page;
    // Port index 0 maps to COM1, which is the pty. The slave stays closed until receiving is
    // started.
    page.CreateSlave(120, SerialRecord{0, 9600, 8, 0, 0}, NetworkRecord{});
    ASSERT_NE(page.Slave(), nullptr);
    EXPECT_FALSE(page.Slave()->IsOpen());  // created closed
    page.ReceiveBox()->setChecked(true);
    page.OnStartReceive();
    ASSERT_TRUE(page.Slave()->IsOpen());
    // Hex mode shows each byte as two uppercase digits separated by spaces.
    page.HexBox()->setChecked(true);
    pty.Send(std::string("\x41\x0D\x80", 3));
    WaitFor([&] { return page.ReceivedText() == QStringLiteral("41 0D 80"); });
    EXPECT_EQ(page.ReceivedText(), QStringLiteral("41 0D 80"));
    page.OnClear();
    page.HexBox()->setChecked(false);
    // Text mode stops at a NUL, so "lost" is never shown.
    pty.Send(std::string("ok\0lost", 7));
    WaitFor([&] { return !page.ReceivedText().isEmpty(); });
    EXPECT_EQ(page.ReceivedText(), QStringLiteral("ok"));  // a NUL ends the text
    page.OnClear();
    // Received bytes are decoded as GBK. An incomplete trailing byte is held back until the next
    // reception completes the character.
    pty.Send("\xBC\xEC\xB2");  // GBK, as the run speaks, with a character split between two receptions
    WaitFor([&] { return page.ReceivedText() == QStringLiteral("检"); });
    pty.Send("\xE2");
    WaitFor([&] { return page.ReceivedText() == QStringLiteral("检测"); });
    EXPECT_EQ(page.ReceivedText(), QStringLiteral("检测"));

    // Delimiter index 3 appends CR LF. A blank-only command sends nothing, and "AB " goes out with
    // its trailing blank removed.
    page.DelimiterCombo()->setCurrentIndex(3);
    page.CommandEdit()->setText(QStringLiteral("   "));
    page.OnSend();
    page.CommandEdit()->setText(QStringLiteral("AB "));
    page.OnSend();
    EXPECT_EQ(pty.Receive(4), "AB\r\n");
    EXPECT_EQ(pty.Receive(1, 100ms), "");  // the blanks sent nothing
    page.CommandEdit()->setText(QStringLiteral("检测"));
    page.OnSend();
    // Text is sent as GBK: two characters of two bytes each, then CR LF.
    EXPECT_EQ(pty.Receive(6), "\xBC\xEC\xB2\xE2\r\n");
    page.RequestEdit()->setText(QStringLiteral("TRIG"));
    // the run's limit of 128 GBK bytes, cut on a whole character
    page.ResponseEdit()->setText(QString(125, QLatin1Char('r')) + QStringLiteral("检测"));
    page.SaveOptions();
    // Saving also deletes the slave.
    EXPECT_EQ(page.Slave(), nullptr);
    EXPECT_EQ(ProfileReadText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), QString()), QStringLiteral("TRIG"));
    EXPECT_EQ(ProfileReadText(QStringLiteral("SLAVECOMM"), QStringLiteral("response"), QString(), 300),
              QString(125, QLatin1Char('r')) + QStringLiteral("检"));
    EXPECT_EQ(ProfileReadInt(QStringLiteral("SLAVECOMM"), QStringLiteral("delimiter"), -1), 3);
    // Exactly 128 single-byte characters fits the limit, so nothing is cut on open or save.
    const QString longest(128, QLatin1Char('q'));  // a request the run matches opens and saves whole
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), longest);
    CPageTestCustSlave reopened;
    EXPECT_EQ(reopened.RequestEdit()->text(), longest);
    reopened.SaveOptions();
    EXPECT_EQ(ProfileReadText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), QString(), 300), longest);
}

TEST_F(PagesFixture, ParameterDialogsSelectByValue)
{
    CDlgScommOptions serial;
    serial.baudRate = 9601;
    serial.dataBits = 8;
    serial.stopBits = 1;
    serial.parity = 3;
    serial.OnInitDialog();
    // 9601 is not in the baud list, so nothing is selected, and OK stores -1. Stop setting 1 and
    // parity 3 are selected by value and kept.
    EXPECT_EQ(serial.BaudCombo()->currentIndex(), -1);
    EXPECT_EQ(serial.StopBitsCombo()->currentText(), QStringLiteral("1.5"));
    EXPECT_EQ(serial.ParityCombo()->currentText(), QStringLiteral("标志"));
    serial.OnOK();
    EXPECT_EQ(serial.baudRate, -1);
    EXPECT_EQ(serial.stopBits, 1);
    EXPECT_EQ(serial.parity, 3);

    // An address is accepted only as four decimal parts of 0 to 255, without leading zeros, signs,
    // hex or full-width digits. Blanks around it are trimmed. A refusal asks one message and
    // leaves the address as stored.
    struct AddressCase {
        const char* stored;  // what the dialog opens with
        const char* typed;   // nullptr: OK on what it opened with
        bool accepted;
    } cases[] = {
        {"127.0.0.1", nullptr, true},       {"0.0.0.0", nullptr, true},      {"255.255.255.255", nullptr, true},
        {"300.1.1.1", nullptr, false},      {"", nullptr, false},            {"not an address", nullptr, false},
        {"", "192.168.1", false},           {"", "192.168.1.1.1", false},    {"", "010.1.1.1", false},
        {"", "1.2.3.256", false},           {"", "1.2.3.-1", false},         {"", "1..3.4", false},
        {"", "1.2.3.4 ", true},             {"", "+1.2.3.4", false},         {"", "1.2.3.0x4", false},
        {"", "１.2.3.4", false},            {"junk", "10.0.0.7", true},      {"", "0.0.0.0", true},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + (c.typed ? c.typed : "-"));
        CDlgTcpipOptions network;
        network.address = QString::fromUtf8(c.stored);
        network.port = 1001;
        network.deviceKind = 302;
        network.OnInitDialog();
        // The edit shows the stored text as it is, even when that text is invalid or empty.
        EXPECT_EQ(network.AddressEdit()->text(), QString::fromUtf8(c.stored));  // never pre-filled as 0.0.0.0
        if (c.typed)
            network.AddressEdit()->setText(QString::fromUtf8(c.typed));
        const int asked = static_cast<int>(m_boxes.asked.size());
        network.OnOK();
        EXPECT_EQ(network.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(static_cast<int>(m_boxes.asked.size()) - asked, c.accepted ? 0 : 1);
        const QString expected = QString::fromUtf8(c.typed ? c.typed : c.stored).trimmed();
        EXPECT_EQ(network.address, c.accepted ? expected : QString::fromUtf8(c.stored));
        EXPECT_EQ(network.port, 1001);
    }
}

TEST_F(PagesFixture, TheShippedProtocolFileReadsAsAnEmptyProtocolOfThisVersion)
{
    // The shipped file must equal what an empty protocol of this version writes, so it loads
    // without a message and with no commands.
    QFile shipped(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/devices/custscomm.ptcl"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    EXPECT_EQ(bytes.toStdString(), CCustProtocol().ToText()) << "what an empty protocol of this version writes";
    m_folder.Write(QStringLiteral("devices/custscomm.ptcl"), bytes);
    CPageCustomScomm page;
    EXPECT_TRUE(m_boxes.asked.empty()) << Asked().join('\n').toStdString();
    EXPECT_EQ(page.ReadCombo()->count(), 0);
}

TEST_F(PagesFixture, ARefusedProtocolFileIsKeptUnlessEditedAndThenSetAside)
{
    // A file the page refuses to read, either a newer version or one malformed line, keeps its
    // bytes as long as the lists end up unchanged. A real edit replaces it and moves the old bytes
    // to a custscomm-refused-*.ptcl file.
    const QString path = m_folder.Path(QStringLiteral("devices/custscomm.ptcl"));
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto asideFiles = [&] {
        return QDir(m_folder.Path(QStringLiteral("devices"))).entryList({QStringLiteral("custscomm-refused-*.ptcl")});
    };
    const struct {
        const char* why;
        QByteArray text;
    } refused[] = {
        {"a newer version", "custscomm.ptcl 2\n1\t1\t0\tpoll\tRD {addr}\\r\tOK {value}\\r\n"},
        {"one bad line", "custscomm.ptcl 1\n1\t1\t0\tpoll\tRD {addr}\\r\tOK {value}\\r\n7\tnot a command\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        // Files set aside by the previous case are removed, so the count of one below refers to
        // this case only.
        for (const QString& old : asideFiles())
            QFile::remove(m_folder.Path(QStringLiteral("devices/") + old));
        m_folder.Write(QStringLiteral("devices/custscomm.ptcl"), c.text);
        m_boxes.asked.clear();
        {
            CPageCustomScomm page;
            EXPECT_EQ(Asked(), QStringList{QStringLiteral("读取自定义协议文件错误")});
            // Saving without any change to the lists leaves the refused file in place.
            ASSERT_TRUE(page.SaveOptions());  // OK without touching the lists
            CDlgCustProtocolEditor editor(kCustWriteCommand, page.Protocol());
            editor.AddRow();
            editor.Table()->item(0, 3)->setText(QStringLiteral("WR {addr} {value}\\r"));
            ASSERT_TRUE(editor.Apply());
            editor.Table()->setCurrentCell(0, 0);
            editor.RemoveRow();
            // Adding a row and removing it again leaves the lists as they were loaded, so it does
            // not count as an edit.
            ASSERT_TRUE(editor.Apply());  // edited back to nothing: still not an edit
            ASSERT_TRUE(page.SaveOptions());
        }
        EXPECT_EQ(bytesOf(path), c.text);
        EXPECT_TRUE(asideFiles().isEmpty());

        // This time the edit is kept, so saving writes the new protocol and sets the old bytes
        // aside in exactly one file.
        CPageCustomScomm page;
        CDlgCustProtocolEditor editor(kCustWriteCommand, page.Protocol());
        editor.AddRow();
        editor.Table()->item(0, 3)->setText(QStringLiteral("WR {addr} {value}\\r"));
        ASSERT_TRUE(editor.Apply());
        ASSERT_TRUE(page.SaveOptions());
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(bytesOf(m_folder.Path(QStringLiteral("devices/") + aside[0])), c.text);
        CCustProtocol reread;
        ASSERT_TRUE(reread.Read(path.toStdString()));
        EXPECT_EQ(reread.GetCmdCount(kCustWriteCommand), 1);
        EXPECT_EQ(reread.GetCmdCount(kCustReadCommand), 0);
        // The aside file is made once: a later save rewrites only the main file.
        ASSERT_TRUE(page.SaveOptions());  // later saves replace the new file only
        EXPECT_EQ(asideFiles(), aside);
    }
}
