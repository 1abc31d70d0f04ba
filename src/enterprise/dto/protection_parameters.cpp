#include "enterprise/dto/protection_parameters.h"

namespace Drel::Dto {
namespace {

const DataContracts::TypeRegistration<SpecificProtectionParameters, FactoryConfigurationParameters>
    kRegistration;

}  // namespace
}  // namespace Drel::Dto
