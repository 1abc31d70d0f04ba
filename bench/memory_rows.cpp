/*
 * Builds the rows that work in memory: XML against libxml2, units against nlohmann's JSON, UTF-8
 * decoding against ICU, and a job against a promise. A contest prepares its input once and keeps
 * it in its closures, so that the timed calls do nothing but the work. The floor rows run that
 * work under AllocationTrace and time the replay of its allocations. The size rows record a single
 * copy of a unit and divide the heap bytes it keeps by the number of elements.
 */
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <unicode/ustring.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "allocation_trace.h"
#include "core/common/guid.h"
#include "core/common/text.h"
#include "core/xml/reader.h"
#include "core/xml/writer.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_builder.h"
#include "memory_files.h"
#include "rows.h"

namespace Bench {
namespace {

using benchmark::DoNotOptimize;
using nlohmann::json;

xml_tag& AppendChild(xml_tag& parent, const char* name) {
  // The parent takes ownership; the reference that comes back lets the caller go on filling the
  // child.
  return parent.InsertChild(parent.Text.end(), std::make_unique<xml_tag>(name));
}

// An archive's index of 100 applications with 100 streams each.
std::unique_ptr<xml_tag> MakeIndex() {
  auto root = std::make_unique<xml_tag>("file");
  for (int a = 0; a < 100; ++a) {
    xml_tag& application = AppendChild(*root, "application");
    application.SetAttribute("application_id", u"application-" + Common::DecimalText(a));
    for (int s = 0; s < 100; ++s) {
      Common::Guid name;
      Common::GenerateGuid(name);
      xml_tag& stream = AppendChild(application, "file");
      stream.SetAttribute("id", u"database-" + Common::DecimalText(s) + u".schema");
      stream.SetAttribute("name", Common::WidenText(Common::FormatGuid(name)));
    }
  }
  return root;
}

std::string WriteIndex(const std::unique_ptr<xml_tag>& root) {
  MemoryOutput output;
  WriteXmlDocument(root, output, XmlFlags::Indented | XmlFlags::ByteOrderMark);
  // `bytes` is a member, so without the move the whole text would be copied, and XmlWrite would
  // time that copy too.
  return std::move(output.bytes);
}

// The root, the applications and their streams.
constexpr double kIndexElements = 1 + 100 + 100 * 100;

// The tree is destroyed on return, so a timed call pays for freeing it as well as for building it.
void ReadWithUs(const std::string& text) {
  MemoryInput input(text);
  std::unique_ptr<xml_tag> root;
  int line = 0;
  int column = 0;
  Require(ParseXmlDocument(root, input, line, column), "the index was refused");
}

std::shared_ptr<xmlDoc> ReadWithLibxml(const std::string& text) {
  xmlDoc* const document =
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  Require(document, "libxml2 refused the index");
  // The deleter ties the document to its last owner. XmlRead drops the result at once, which puts
  // the freeing inside the timed call, as on our side; XmlWrite keeps it for its whole contest.
  return {document, xmlFreeDoc};
}

constexpr std::uint32_t kRecords = 1000;

// The same array of records as units and as JSON, each also in its binary form.
struct Trees {
  Trees() {
    const auto builder = Por::Util::MakeUnitBuilder(factory).Array();
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      const std::string name = "database-" + std::to_string(i);
      const std::string data = "/var/lib/application/" + name + ".db";
      const std::string log = data + "-wal";
      // Starts at 2^32, so that the sizes do not fit in 32 bits.
      const std::uint64_t size = 0x1'0000'0000 + i;
      // A braced list becomes an object when its entries are all pairs that start with a string,
      // as the five here. `{data, log}` holds two plain strings and so stays an array. The first
      // push_back turns the null `value` into an array.
      value.push_back(
          {{"Enabled", true}, {"Id", i}, {"Name", name}, {"Paths", {data, log}}, {"Size", size}});

      builder.Composite();
      builder.BeginProperty("Enabled").Value(true).End();
      builder.BeginProperty("Id").Value(i).End();
      builder.BeginProperty("Name").Value(Common::FromUtf8(name)).End();
      builder.BeginProperty("Paths").Array();
      // One End closes a property together with its value. Of the three here, the first two close
      // the strings and the last closes Paths; the composite is closed by the End after Size.
      builder.Value(Common::FromUtf8(data)).End().Value(Common::FromUtf8(log)).End().End();
      builder.BeginProperty("Size").Value(size).End();
      builder.End();
    }
    unit = builder.End().Result();
    Require(Por::GetArraySize(*unit) == value.size(), "the trees differ");
    Por::Util::WriteUnitBlob(*unit, blob);
    cbor = json::to_cbor(value);
  }

  Por::Construction::UnitFactory& factory = Por::GetDefaultUnitFactory();
  Por::UnitPtr unit;
  Por::UnitBlob blob;
  json value;
  std::vector<std::uint8_t> cbor;
};

void CopyWithUs(const Trees& trees) {
  // The copy is a temporary that dies with this statement, so its destruction is part of the work,
  // as it is for the JSON copy.
  DoNotOptimize(Por::Util::CopyUnit(*trees.unit, trees.factory));
}

// Parentheses make a plain copy; with braces, the library may wrap the value in an array of one.
void CopyWithJson(const Trees& trees) { DoNotOptimize(json(trees.value)); }

// Both sides replay what their work asks of the allocator, each after a run that fills any caches.
Contest MakeFloor(const std::function<void()>& ours, const std::function<void()>& reference,
                  double items) {
  ours();
  reference();
  // The work runs for the last time here. The contest holds nothing but the traces, which is why
  // callers may pass closures that refer to their own locals.
  const auto our_trace = std::make_shared<AllocationTrace>(AllocationTrace::Record(ours));
  const auto reference_trace =
      std::make_shared<AllocationTrace>(AllocationTrace::Record(reference));
  Contest contest{[our_trace] { our_trace->Replay(); },
                  [reference_trace] { reference_trace->Replay(); }};
  // A count above 0 is what makes the summary print the blocks. With 10101 items, 20202 requests
  // would show as 2.00.
  contest.our_blocks = static_cast<double>(our_trace->Allocations()) / items;
  contest.reference_blocks = static_cast<double>(reference_trace->Allocations()) / items;
  return contest;
}

// The bytes that a copy of `unit` keeps in the allocator's heap, per element.
double CopiedBytes(const Por::Construction::Unit& unit, double elements) {
  // Declared outside the recorded work so that the copy outlives it. A copy freed during the
  // recording would be taken off the kept bytes again.
  Por::UnitPtr copy;
  const AllocationTrace trace = AllocationTrace::Record(
      [&] { copy = Por::Util::CopyUnit(unit, Por::GetDefaultUnitFactory()); });
  return static_cast<double>(trace.KeptHeapBytes()) / elements;
}

struct ImmediateAction final : Async::Action {
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
    return Async::CompleteSynchronously(handler, Common::NoError);
  }
};

struct FlagHandler final : Async::ActionHandler {
  // Completed runs before Perform returns when the action is an ImmediateAction, so JobRun can
  // keep the handler on its stack and read the flag straight away.
  void Completed(const Common::Error& error) override { succeeded = !error; }

  bool succeeded = false;
};

}  // namespace

Contest XmlRead() {
  const auto text = std::make_shared<std::string>(WriteIndex(MakeIndex()));
  return {[text] { ReadWithUs(*text); }, [text] { ReadWithLibxml(*text); }};
}

Contest XmlReadFloor() {
  const std::string text = WriteIndex(MakeIndex());
  return MakeFloor([&] { ReadWithUs(text); }, [&] { ReadWithLibxml(text); }, kIndexElements);
}

Contest XmlWrite() {
  // std::function needs closures that can be copied, which a unique_ptr would prevent; hence the
  // shared_ptr around it.
  const auto root = std::make_shared<std::unique_ptr<xml_tag>>(MakeIndex());
  return {[root] { DoNotOptimize(WriteIndex(*root)); },
          [document = ReadWithLibxml(WriteIndex(*root))] {
            xmlChar* text = nullptr;
            int size = 0;
            // libxml2 allocates the text, so xmlFree has to give it back. The document was parsed
            // from our indented output with blank text kept, so the indentation is written again
            // here.
            xmlDocDumpMemory(document.get(), &text, &size);
            xmlFree(text);
          }};
}

Contest UnitRead() {
  const auto trees = std::make_shared<Trees>();
  return {[trees] { DoNotOptimize(Por::Util::ReadUnitBlob(trees->blob, trees->factory)); },
          [trees] { DoNotOptimize(json::from_cbor(trees->cbor)); }};
}

Contest UnitWrite() {
  const auto trees = std::make_shared<Trees>();
  return {[trees] {
            // A new blob per call makes its growth part of the time, as to_cbor also returns a new
            // vector.
            Por::UnitBlob blob;
            Por::Util::WriteUnitBlob(*trees->unit, blob);
            DoNotOptimize(blob);
          },
          [trees] { DoNotOptimize(json::to_cbor(trees->value)); }};
}

Contest UnitCopy() {
  const auto trees = std::make_shared<Trees>();
  return {[trees] { CopyWithUs(*trees); }, [trees] { CopyWithJson(*trees); }};
}

Contest UnitCopyFloor() {
  const Trees trees;
  return MakeFloor([&] { CopyWithUs(trees); }, [&] { CopyWithJson(trees); }, kRecords);
}

double NumberBytes() {
  constexpr int kNumbers = 1'000'000;
  const auto builder = Por::Util::MakeUnitBuilder(Por::GetDefaultUnitFactory()).Array();
  // The factor makes these doubles, not integers: 3 gives 1.5.
  for (int i = 0; i < kNumbers; ++i) builder.Value(i * 0.5).End();
  return CopiedBytes(*builder.End().Result(), kNumbers);
}

// The temporary Trees lives until the full expression ends, so the unit is still there while it is
// copied.
double RecordBytes() { return CopiedBytes(*Trees().unit, kRecords); }

double PropertyBytes() {
  constexpr int kComposites = 1000;
  constexpr int kProperties = 100;
  const auto builder = Por::Util::MakeUnitBuilder(Por::GetDefaultUnitFactory()).Array();
  for (int c = 0; c < kComposites; ++c) {
    builder.Composite();
    for (int p = 0; p < kProperties; ++p) {
      // The same 100 names come back in each composite. The result is per property, so each one
      // also carries a hundredth of what its composite takes.
      builder.BeginProperty(Por::Name("property-" + std::to_string(p))).Value(c + p).End();
    }
    builder.End();
  }
  return CopiedBytes(*builder.End().Result(), kComposites * kProperties);
}

// Both sides decode into a buffer that they keep.
Contest Utf8Decode() {
  constexpr std::size_t kSize = 64 << 10;
  std::string paths;
  for (int i = 0; paths.size() < kSize; ++i) {
    // Of 16 lines, one has a two-byte letter (0, 16, ...), one has three-byte characters (8, 24,
    // ...), and 14 are plain ASCII. Whole lines are added, so the text ends just past 64 KiB and
    // never inside a character.
    const char* const folder = i % 16 == 0 ? "Données" : i % 16 == 8 ? "数据库" : "data";
    paths += "/var/lib/application/" + (folder + ("/table-" + std::to_string(i))) + ".db\n";
  }
  return {[paths, out = Common::String()]() mutable {
            Require(Common::Utf8ToUtf16(out, paths.data(), paths.size()), "invalid UTF-8");
          },
          [paths, out = Common::String(paths.size(), 0)]() mutable {
            // As many UTF-16 units as there are bytes is enough room: one to three bytes become
            // one unit, and four become two.
            const auto size = static_cast<std::int32_t>(paths.size());
            // ICU returns without working if the status already holds an error, so it is set anew
            // for each call.
            UErrorCode status = U_ZERO_ERROR;
            u_strFromUTF8(out.data(), size, nullptr, paths.data(), size, &status);
            Require(U_SUCCESS(status), "invalid UTF-8");
          }};
}

Contest JobRun() {
  return {[] {
            ImmediateAction action;
            FlagHandler handler;
            Async::JobControl().Perform(action, &handler, nullptr);
            Require(handler.succeeded, "the job did not complete");
          },
          [] {
            std::promise<bool> promise;
            std::future<bool> future = promise.get_future();
            // The value is set before get(), so the reference never waits; it measures the shared
            // state alone, without a thread.
            promise.set_value(true);
            DoNotOptimize(future.get());
          }};
}

}  // namespace Bench
