#include "enterprise/common/tol/command/activity_context_stub.h"

namespace Tol {
namespace {

constinit ActivityContextStub instance;

}  // namespace

ActivityContextStub& ActivityContextStub::Instance() { return instance; }

}  // namespace Tol
