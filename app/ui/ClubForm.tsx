import { Check } from "lucide-react";
import { useEffect, useId, useRef, useState, type FormEvent, type ReactNode, type Ref } from "react";
import type { Club } from "../core/index.ts";
import { newId } from "../draft/names.ts";

export interface ClubValues {
  name: string;
  shortName: string;
  city: string;
  region: string;
  nation: string;
}

/** The form's starting values: the club's, with "RUS" where the club has no nation at all. */
export function clubFormValues(club: Club | undefined): ClubValues {
  return {
    name: club?.name ?? "",
    shortName: club?.shortName ?? "",
    city: club?.city ?? "",
    region: club?.region ?? "",
    nation: club?.nation ?? "RUS",
  };
}

/** Upper case, at most three characters. */
export const nationInput = (text: string) => text.toLocaleUpperCase("ru").slice(0, 3);

/** The club as saved, every other member passed through; null while the name is empty. */
export function clubFromValues(club: Club | undefined, values: ClubValues, makeId: () => string = newId): Club | null {
  const name = values.name.trim();
  if (!name) return null;
  return {
    ...club,
    id: club?.id ?? makeId(),
    name,
    shortName: values.shortName.trim(),
    city: values.city.trim(),
    region: values.region.trim(),
    nation: values.nation.trim(),
    athletes: club?.athletes ?? [],
  };
}

export interface ClubFormProps {
  /** The club to edit; none for a new club. */
  club?: Club;
  onSave: (club: Club) => void;
  onCancel: () => void;
}

export function ClubForm({ club, onSave, onCancel }: ClubFormProps) {
  const [values, setValues] = useState(() => clubFormValues(club));
  const [refused, setRefused] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);
  const id = useId();
  useEffect(() => nameField.current?.focus(), []);

  const set = (member: keyof ClubValues) => (text: string) => setValues((old) => ({ ...old, [member]: text }));
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const saved = clubFromValues(club, values);
    if (saved) onSave(saved);
    else {
      setRefused(true);
      nameField.current?.focus();
    }
  };
  const missing = refused && !values.name.trim();

  return (
    <form className="kv-form" noValidate onSubmit={submit} aria-labelledby={`${id}-title`}>
      <h2 id={`${id}-title`} className="kv-form-title">
        {club ? "Изменить команду" : "Создать команду"}
      </h2>
      <p className="kv-form-lead">Эти данные попадут в заявку на соревнования.</p>
      <TextField
        ref={nameField}
        label="Название команды *"
        value={values.name}
        placeholder="Спортивная школа «Олимп»"
        required
        missing={missing}
        onChange={set("name")}
      />
      <TextField label="Сокращение" value={values.shortName} placeholder="СШ Олимп" onChange={set("shortName")} />
      <div className="kv-field-row">
        <TextField label="Город" value={values.city} placeholder="Москва" onChange={set("city")} />
        <TextField label="Регион" value={values.region} placeholder="МОС" onChange={set("region")} />
      </div>
      <TextField
        label="Страна"
        value={values.nation}
        placeholder="RUS"
        maxLength={3}
        onChange={(text) => set("nation")(nationInput(text))}
      />
      <p className="kv-form-note">Спортсмены и заявки сохранятся при изменении команды.</p>
      <FormButtons onCancel={onCancel} />
    </form>
  );
}

/** "Отмена" and "Сохранить" (the form's submit, as Enter in a field is), after anything given first. */
export function FormButtons({ onCancel, children }: { onCancel: () => void; children?: ReactNode }) {
  return (
    <div className="kv-form-buttons">
      {children}
      <span className="kv-spacer" />
      <button type="button" className="kv-button" onClick={onCancel}>
        Отмена
      </button>
      <button type="submit" className="kv-button kv-button-primary">
        <Check size={16} aria-hidden="true" />
        Сохранить
      </button>
    </div>
  );
}

export interface TextFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  type?: string;
  required?: boolean;
  /** The field is required and was left empty on an attempt to save. */
  missing?: boolean;
  /** A refusal of the value, shown under the field. */
  error?: string;
  maxLength?: number;
  autoComplete?: string;
  ref?: Ref<HTMLInputElement>;
}

export function TextField({ label, value, onChange, missing, error, required, ref, ...input }: TextFieldProps) {
  const id = useId();
  const message = error ?? (missing ? "Заполните это поле." : undefined);
  return (
    <div className="kv-field">
      <label className="kv-field-label" htmlFor={id}>
        {label}
      </label>
      <input
        ref={ref}
        id={id}
        value={value}
        aria-required={required || undefined}
        aria-invalid={message ? true : undefined}
        aria-describedby={message ? `${id}-error` : undefined}
        onChange={(event) => onChange(event.currentTarget.value)}
        {...input}
      />
      {message && (
        <p id={`${id}-error`} className="kv-field-error">
          {message}
        </p>
      )}
    </div>
  );
}
