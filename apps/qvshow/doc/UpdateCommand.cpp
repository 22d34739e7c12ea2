#include "apps/qvshow/doc/UpdateCommand.h"

CPUpdateCommand::~CPUpdateCommand() = default;

CPUpdateCommandBlock::~CPUpdateCommandBlock()
{
    for (CPUpdateCommand* c : m_commands)
        c->Release();
}
