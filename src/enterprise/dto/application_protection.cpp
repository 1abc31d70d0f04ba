#include "enterprise/dto/application_protection.h"

namespace Drel::Dto {
namespace {

const DataContracts::TypeRegistration<MsSqlProtectionParameters, GuestSystemCredentials,
                                      SpecificApplicationOptions, ApplicationOptions,
                                      ApplicationProtectionParameters>
    kRegistration;

}  // namespace
}  // namespace Drel::Dto
