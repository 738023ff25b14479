#pragma once

// The tables and indexes of the shop's database as the model describes
// them, with the indexes of the list tables beyond the model's own: what a
// new database is built from, by a station or by a restore on the server.

class TBroker;
class TDatabaseBuilder;
class TPersistentModel;

// Adds the list tables' indexes to what aBuilder builds.
void AddListIndexes(TDatabaseBuilder& aBuilder, const TPersistentModel* aModel);

// Builds what the database lacks of the model; raises EkvError naming
// every command that failed (the database is then left as it was).
void BuildModelSchema(TBroker* aBroker, const TPersistentModel* aModel);
