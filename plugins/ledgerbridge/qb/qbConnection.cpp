#include "qbConnection.h"

IqbConnection::~IqbConnection() = default;
