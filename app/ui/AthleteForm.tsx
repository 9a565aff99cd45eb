import { Trash2 } from "lucide-react";
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import type { Athlete } from "../core/index.ts";
import { newId } from "../draft/names.ts";
import { FormButtons, TextField } from "./ClubForm.tsx";

export interface AthleteValues {
  lastName: string;
  firstName: string;
  namePrefix: string;
  birthDate: string;
  gender: string;
  license: string;
  /** One of `ranks`, or "" for none. */
  rank: string;
}

export const genders: [code: string, label: string][] = [
  ["M", "Мужской"],
  ["F", "Женский"],
  ["N", "Другой"],
];

/** The sports ranks, lowest first; kept in the draft and the team database, printed, not exported. */
export const ranks = ["б/р", "IIIю", "IIю", "Iю", "III", "II", "I", "КМС", "МС", "МСМК", "ЗМС"] as const;

/** The athlete's rank; a rank written in the license field (as before there was one) is taken from there. */
export function rankOf(athlete: Pick<Athlete, "rank" | "license"> | undefined): string {
  if (athlete?.rank) return athlete.rank;
  const license = athlete?.license?.trim() ?? "";
  return (ranks as readonly string[]).includes(license) ? license : "";
}

export function athleteFormValues(athlete: Athlete | undefined): AthleteValues {
  return {
    lastName: athlete?.lastName ?? "",
    firstName: athlete?.firstName ?? "",
    namePrefix: athlete?.namePrefix ?? "",
    birthDate: athlete?.birthDate ?? "",
    gender: athlete?.gender ?? "M",
    license: athlete?.license ?? "",
    rank: rankOf(athlete),
  };
}

/** The required members still empty: family name, given name, birth date. */
export function missingAthleteFields(values: AthleteValues): ("lastName" | "firstName" | "birthDate")[] {
  return (["lastName", "firstName", "birthDate"] as const).filter((member) => !values[member].trim());
}

/** The athlete as saved, every other member passed through; null while a required member is empty. */
export function athleteFromValues(
  athlete: Athlete | undefined,
  values: AthleteValues,
  makeId: () => string = newId,
): Athlete | null {
  if (missingAthleteFields(values).length > 0) return null;
  const { namePrefix: _old, rank: _rank, ...rest } = athlete ?? {};
  const namePrefix = values.namePrefix.trim();
  return {
    ...rest,
    id: athlete?.id ?? makeId(),
    lastName: values.lastName.trim(),
    firstName: values.firstName.trim(),
    ...(namePrefix ? { namePrefix } : {}),
    birthDate: values.birthDate,
    gender: values.gender,
    license: values.license.trim(),
    ...(values.rank ? { rank: values.rank } : {}),
    entries: athlete?.entries ?? [],
  };
}

export interface AthleteFormProps {
  /** The athlete to edit; none for a new athlete. */
  athlete?: Athlete;
  onSave: (athlete: Athlete) => void;
  onCancel: () => void;
  /** Shown as the delete button when given. */
  onDelete?: () => void;
  /** The sentence refusing a birth date, or null when the date is good. */
  checkBirthDate: (date: string) => string | null;
}

export function AthleteForm({ athlete, onSave, onCancel, onDelete, checkBirthDate }: AthleteFormProps) {
  const [values, setValues] = useState(() => athleteFormValues(athlete));
  const [refused, setRefused] = useState(false);
  const [dateError, setDateError] = useState<string | null>(null);
  const fields = {
    lastName: useRef<HTMLInputElement>(null),
    firstName: useRef<HTMLInputElement>(null),
    birthDate: useRef<HTMLInputElement>(null),
  };
  const id = useId();
  useEffect(() => fields.lastName.current?.focus(), []);

  const set = (member: keyof AthleteValues) => (text: string) => {
    setValues((old) => ({ ...old, [member]: text }));
    if (member === "birthDate") setDateError(null);
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const missing = missingAthleteFields(values);
    const refusal = missing.includes("birthDate") ? null : checkBirthDate(values.birthDate);
    setRefused(true);
    setDateError(refusal);
    const first = missing[0] ?? (refusal ? "birthDate" : null);
    if (first) {
      fields[first].current?.focus();
      return;
    }
    onSave(athleteFromValues(athlete, values)!);
  };
  const missing = refused ? missingAthleteFields(values) : [];

  return (
    <form className="kv-form" noValidate onSubmit={submit} aria-labelledby={`${id}-title`}>
      <h2 id={`${id}-title`} className="kv-form-title">
        {athlete ? "Изменить спортсмена" : "Новый спортсмен"}
      </h2>
      <p className="kv-form-lead">Дата рождения и пол определяют, на какие дистанции можно заявиться.</p>
      <TextField
        ref={fields.lastName}
        label="Фамилия *"
        value={values.lastName}
        placeholder="Иванова"
        autoComplete="family-name"
        required
        missing={missing.includes("lastName")}
        onChange={set("lastName")}
      />
      <TextField
        ref={fields.firstName}
        label="Имя *"
        value={values.firstName}
        placeholder="Мария"
        autoComplete="given-name"
        required
        missing={missing.includes("firstName")}
        onChange={set("firstName")}
      />
      <TextField
        label="Отчество"
        value={values.namePrefix}
        placeholder="Необязательно"
        autoComplete="additional-name"
        onChange={set("namePrefix")}
      />
      <TextField
        ref={fields.birthDate}
        label="Дата рождения *"
        type="date"
        value={values.birthDate}
        required
        missing={missing.includes("birthDate")}
        error={dateError ?? undefined}
        onChange={set("birthDate")}
      />
      <GenderChoice value={values.gender} onChange={set("gender")} />
      <RankSelect value={values.rank} onChange={set("rank")} />
      <TextField label="Лицензия" value={values.license} placeholder="Необязательно" onChange={set("license")} />
      <FormButtons onCancel={onCancel}>
        {onDelete && (
          <button type="button" className="kv-icon-button kv-danger" aria-label="Удалить спортсмена" onClick={onDelete}>
            <Trash2 size={18} aria-hidden="true" />
          </button>
        )}
      </FormButtons>
    </form>
  );
}

/** Gender as one radio group: one tab stop, the arrows choose. */
export function GenderChoice({ value, onChange }: { value: string; onChange: (code: string) => void }) {
  const name = useId();
  return (
    <fieldset className="kv-field kv-choices-field">
      <legend className="kv-field-label">Пол *</legend>
      <div className="kv-choices">
        {genders.map(([code, label]) => (
          <label key={code} className="kv-choice">
            <input type="radio" name={name} value={code} checked={value === code} onChange={() => onChange(code)} />
            {label}
          </label>
        ))}
      </div>
    </fieldset>
  );
}

/** The optional sports rank. */
export function RankSelect({ value, onChange }: { value: string; onChange: (rank: string) => void }) {
  const id = useId();
  return (
    <div className="kv-field">
      <label className="kv-field-label" htmlFor={id}>
        Разряд
      </label>
      <select id={id} value={value} onChange={(event) => onChange(event.currentTarget.value)}>
        <option value="">Не указан</option>
        {ranks.map((rank) => (
          <option key={rank} value={rank}>
            {rank}
          </option>
        ))}
      </select>
    </div>
  );
}
