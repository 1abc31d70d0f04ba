#include "enterprise/core/addons/impl/logging_bind.h"

#include "ext/include/logging/logging.h"

namespace Logging {
namespace {

constinit int binds_constructed = 0;

}  // namespace

Bind::Bind() : registered_(binds_constructed++ == 0) {
  if (registered_) Common::RegisterTracer(this);
}

Bind::~Bind() {
  if (registered_) Common::UnregisterTracer(this);
}

void Bind::Trace(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                 const char16_t* text) {
  Trace(nullptr, level, module, code, text);
}

void Bind::Trace(const void* context, std::uint32_t level, std::uint16_t module, std::uint16_t code,
                 const char16_t* text) {
  Tracer* tracer = Logging_GetTracer();
  tracer->Trace(tracer, context, level, module, code, text);
}

void Bind::TraceEx(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                   const char16_t* text, std::uint64_t extra, std::uint32_t extra2) {
  TraceEx(nullptr, level, module, code, text, extra, extra2);
}

void Bind::TraceEx(const void* context, std::uint32_t level, std::uint16_t module,
                   std::uint16_t code, const char16_t* text, std::uint64_t extra,
                   std::uint32_t extra2) {
  Tracer* tracer = Logging_GetTracer();
  tracer->TraceEx(tracer, context, level, module, code, text, extra, extra2);
}

void Bind::TraceError(std::uint32_t level, const Common::Error& error) {
  TraceError(nullptr, level, error);
}

void Bind::TraceError(const void* context, std::uint32_t level, const Common::Error& error) {
  Tracer* tracer = Logging_GetTracer();
  tracer->TraceError(tracer, context, level, error);
}

}  // namespace Logging
