#pragma once

// Start-up of the persistence library (registers its value types).
void PersistenceInitialize();
