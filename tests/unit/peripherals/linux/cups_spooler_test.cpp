// The spooler transport, the commands and the printer list through a real CUPS daemon that the tests start
// with queues of their own; the queues' device is a printer on a loopback port.

#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "peripherals/escpos_ticket.h"
#include "peripherals/print_commands.h"
#include "peripherals/printer_list.h"
#include "peripherals/spooler_transport.h"
#include "support/linux/cups_daemon.h"
#include "support/tcp_fake_printer.h"

namespace corvela::peripherals {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// The daemon and the printer are shared by the whole suite, and all four queues print to the same
// device. Tests therefore tell their own jobs from earlier ones by position, through jobs_before_
// and new_jobs.
class CupsSpooler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The printer comes first because its port is part of the queues' device address.
    printer_ = std::make_unique<test::FakeNetworkPrinter>();
    const std::string device = "socket://127.0.0.1:" + std::to_string(printer_->port());
    // The first flag is set only for Ticket, which the tests expect as the default queue. The
    // second is clear only for Cerrada, which they expect to refuse jobs.
    daemon_ = std::make_unique<test::CupsDaemon>(std::vector<test::CupsQueue>{
        {"Ticket", device, true, true},
        {"Barra", device, false, true},
        {"cocina", device, false, true},
        {"Cerrada", device, false, false},
    });
  }

  static void TearDownTestSuite() {
    // Reverse order of the setup: the daemon goes before the printer its queues send to.
    daemon_.reset();
    printer_.reset();
  }

  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests can rely on a running
    // daemon.
    if (!daemon_->running()) GTEST_SKIP() << "no CUPS daemon of our own could be started: " << daemon_->why();
    // With nothing to wait for, this takes the number of jobs received so far as the baseline.
    jobs_before_ = printer_->wait_for_jobs(0, 0ms).size();
  }

  // The jobs that reached the printer since the test began, once `count` of them have.
  static std::vector<Bytes> new_jobs(std::size_t count) {
    // The printer keeps the jobs of the whole suite, so the target is a total: with 3 earlier jobs
    // and a count of 2 it waits for 5.
    auto all = printer_->wait_for_jobs(jobs_before_ + count, 30s);
    // The min keeps the start inside the list if it is shorter than the baseline. After a timeout
    // the result is just short, and the caller's ElementsAre fails; an extra job that has already
    // arrived fails it too.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(jobs_before_, all.size())), all.end()};
  }

  static std::unique_ptr<test::FakeNetworkPrinter> printer_;
  static std::unique_ptr<test::CupsDaemon> daemon_;
  static std::size_t jobs_before_;
};

std::unique_ptr<test::FakeNetworkPrinter> CupsSpooler::printer_;
std::unique_ptr<test::CupsDaemon> CupsSpooler::daemon_;
std::size_t CupsSpooler::jobs_before_ = 0;

TEST_F(CupsSpooler, RawJobReachesThePrinterByteForByte) {
  // Every byte value, a PostScript header and a form feed: nothing may be filtered or typed on the way.
  std::string head = "%!PS-Adobe-3.0\n\f";
  Bytes payload(head.begin(), head.end());
  // 7 has no factor in common with 256, so each run of 256 steps passes through all the byte
  // values.
  for (int i = 0; i < 64 * 1024; ++i) payload.push_back(static_cast<std::uint8_t>(i * 7));
  const auto printed = print_raw_spooler("Ticket", payload);
  ASSERT_TRUE(printed.has_value()) << printed.error();
  EXPECT_EQ(*printed, "Ticket");
  EXPECT_THAT(new_jobs(1), ElementsAre(payload));

  cups_job_t* jobs = nullptr;
  // Asks for jobs in any state, because this one may already be completed, and for those of all
  // users.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Ticket", 0, CUPS_WHICHJOBS_ALL);
  ASSERT_GT(count, 0);
  // The highest id is the newest job, whatever order the list comes in.
  const cups_job_t* last =
      std::max_element(jobs, jobs + count, [](const cups_job_t& a, const cups_job_t& b) { return a.id < b.id; });
  EXPECT_STREQ(last->title, "Corvela Up+ Ticket");
  EXPECT_STREQ(last->format, CUPS_FORMAT_RAW);
  // The title and format belong to this array, so it is freed only after they have been checked.
  cupsFreeJobs(count, jobs);
}

TEST_F(CupsSpooler, BlankOrAbsentNameUsesTheDefaultQueue) {
  const Bytes pulse(CASH_DRAWER_PULSE.begin(), CASH_DRAWER_PULSE.end());
  for (const auto& name : {std::optional<std::string>(), std::optional<std::string>(" \t ")}) {
    const auto printed = print_raw_spooler(name, pulse);
    ASSERT_TRUE(printed.has_value()) << printed.error();
    EXPECT_EQ(*printed, "Ticket");
  }
  EXPECT_THAT(new_jobs(2), ElementsAre(pulse, pulse));
}

TEST_F(CupsSpooler, CommandsPrintEachCopyAsItsOwnJob) {
  PrintEscPosRequest req;
  // An empty mode prints through the spooler, and the padded name below is reported trimmed.
  req.mode = "";
  req.printerName = "  Ticket ";
  req.text = "Hola";
  req.copies = 2;
  const auto result = print_escpos_silent(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->detail, "Impreso silenciosamente en Ticket");
  const Bytes ticket = build_text_ticket("Hola", false);
  // The count covers all copies, not just one.
  EXPECT_EQ(result->bytesSent, 2 * ticket.size());

  CashDrawerRequest drawer;
  drawer.mode = "spooler";
  // No printer is named, so the pulse goes to the default queue.
  const auto kicked = open_cash_drawer(drawer);
  ASSERT_TRUE(kicked.has_value()) << kicked.error();
  EXPECT_EQ(kicked->bytesSent, 10u);
  EXPECT_EQ(kicked->detail, "Pulso RJ-11 enviado a Ticket");

  const Bytes pulse(CASH_DRAWER_PULSE.begin(), CASH_DRAWER_PULSE.end());
  EXPECT_THAT(new_jobs(3), ElementsAre(ticket, ticket, pulse));
}

TEST_F(CupsSpooler, EmptyPayloadSucceedsAndPrintsNothing) {
  const auto printed = print_raw_spooler("Ticket", {});
  ASSERT_TRUE(printed.has_value()) << printed.error();
  EXPECT_EQ(*printed, "Ticket");
  // The next job is the next thing the printer sees.
  const Bytes pulse(CASH_DRAWER_PULSE.begin(), CASH_DRAWER_PULSE.end());
  ASSERT_TRUE(print_raw_spooler("Ticket", pulse).has_value());
  // Had the empty payload made a job, it would stand before the pulse in this list.
  EXPECT_THAT(new_jobs(1), ElementsAre(pulse));
}

// The messages keep their Windows wording and error numbers on Linux. An unknown queue fails on
// opening, with 1801 (invalid printer name); a closed one opens and fails when the document
// starts, with 21 (not ready).
TEST_F(CupsSpooler, FailuresCarryTheWin32ErrorNumbers) {
  const Bytes bytes{0x1B, 0x40};
  const auto unknown = print_raw_spooler("NoExiste", bytes);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "No se pudo abrir la impresora 'NoExiste' en Windows (Win32 error 1801).");

  const auto closed = print_raw_spooler("Cerrada", bytes);
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error(), "StartDocPrinterW falló para 'Cerrada' (Win32 error 21).");
}

TEST_F(CupsSpooler, PrinterListIsReadFromTheDaemon) {
  const auto list = list_system_printers();
  ASSERT_TRUE(list.has_value()) << list.error();
  // Sorted by byte value, not in the order the queues were declared: "cocina" comes last because
  // lower case follows upper case.
  EXPECT_THAT(*list, ElementsAre("Barra", "Cerrada", "Ticket", "cocina"));
}

TEST_F(CupsSpooler, NoDefaultQueueIsReportedAsWin32Error2) {
  // A second daemon, without a default queue, for this test alone.
  test::CupsDaemon bare({{"Barra", "socket://127.0.0.1:9", false, true}});
  if (!bare.running()) GTEST_SKIP() << bare.why();
  // The shared daemon would have printed to Ticket, so this failure also shows that the second
  // daemon answered.
  const auto printed = print_raw_spooler(std::nullopt, Bytes{0x1B, 0x40});
  ASSERT_FALSE(printed.has_value());
  EXPECT_EQ(printed.error(), "No hay impresora predeterminada configurada en Windows (Win32 error 2).");
}

}  // namespace
}  // namespace corvela::peripherals
