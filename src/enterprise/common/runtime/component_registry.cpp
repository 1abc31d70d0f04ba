#include "enterprise/common/runtime/component_registry.h"

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/text.h"
#include "enterprise/common/por/unit_factory.h"

namespace Runtime {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/runtime/component_registry"};

// Only for wording errors. The names are spelled as the agent spells them.
constexpr struct {
  ComponentId id;
  const char* name;
} ComponentNameTable[] = {
    {144, "TaskManagement::TaskManager"},
    {145, "MachineManagement::MachineManager"},
    {182, "ConfigurationManagement::ConfigurationManager"},
    {272, "Dml::PostOffice"},
    {273, "Dml::ObjectRegistry"},
    {292, "EnvironmentAccessor"},
    {298, "Por::UnitFactoryProvider"},
    {304, "Tol::MesssageProcessor"},
    {319, "Messaging::MessagingSystem"},
    {344, "Core::Sessions::SessionManager"},
};

// Empty when it is not known.
Common::String GetComponentName(ComponentId id) {
  for (const auto& entry : ComponentNameTable) {
    if (entry.id == id) return Common::FromUtf8(entry.name);
  }
  return {};
}

}  // namespace

Common::Error MakeNotFoundError(ComponentId id) {
  if (const Common::String name = GetComponentName(id); !name.empty()) {
    return {Errors::ComponentNotFound,
            Common::FormatMessage(Messages::NamedComponentNotFound, {name}),
            kSource.At("MakeNotFoundError", 67)};
  }
  return {Errors::ComponentNotFound,
          Common::FormatMessage(Messages::ComponentNotFound, {Common::DecimalText(id)}),
          kSource.At("MakeNotFoundError", 68)};
}

Common::Error MakeBadCastError(ComponentId id, std::string_view interface_name) {
  const Common::String interface = Common::FromUtf8(interface_name);
  if (const Common::String name = GetComponentName(id); !name.empty()) {
    return {Errors::BadComponentCast,
            Common::FormatMessage(Messages::NamedComponentBadCast, {name, interface}),
            kSource.At("MakeBadCastError", 75)};
  }
  return {Errors::BadComponentCast,
          Common::FormatMessage(Messages::ComponentBadCast, {Common::DecimalText(id), interface}),
          kSource.At("MakeBadCastError", 76)};
}

ComponentManagerRef ComponentManagerRef::Dereference(ComponentManager* manager) {
  if (!manager) {
    throw Common::Error(Errors::IncorrectManager, Messages::IncorrectComponentManager,
                        kSource.At("Dereference", 33));
  }
  return Wrap(manager);
}

Por::Construction::UnitFactory* GetUnitFactory(const ComponentManagerRef&) {
  return Por::GetViewUnitFactory();
}

}  // namespace Runtime
