#pragma once

// Start-up of the persistence library: registers its value types and creates
// the live model. Safe to call more than once.
//
// The order in which the library calls an object's hooks:
// - every object, as it is built (TClassMetadata::NewInstance):
//   BeforeCreateAttributes, the attributes take their defaults,
//   AfterCreateAttributes (value changes not handled), then Initialize;
// - new object (TPersistentObject::Create, reading XML): BeforeCreateAttributes,
//   AfterCreateAttributes, Initialize (value changes not handled),
//   AfterCreate; reading XML then runs BeforeAssign, sets the values without
//   change handlers, and AfterAssign;
// - loaded object (from the database, or embedded XML): BeforeCreateAttributes,
//   AfterCreateAttributes, Initialize, the stored values (no change handlers;
//   parts and linked parts loaded, each with its own AfterRetrieve),
//   AfterRetrieve;
// - Store: BeforeStore (raising stops the store, nothing is written), the
//   external parts, the rows and link rows, UpdateCount + 1, AfterStore, and
//   AfterCommitTransaction when the transaction commits;
// - Dispose: BeforeDispose (raising stops it), the parts, the rows,
//   AfterDispose;
// - a value set by code: AttributeChanged, Changed, then on the owner
//   OwnedObjectChanged, AttributeChanged of the owning attribute, Changed,
//   and so on up to the root; a container add or remove: BeforeContentChange,
//   the change, AfterContentChange, AttributeChanged, Changed, upward;
//   NotifyChanged raises Changed and the same owner chain for changes made
//   with change handling off; nothing runs while DisableChanges is open.
void PersistenceInitialize();
