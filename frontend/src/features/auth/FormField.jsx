import { fieldLabel, textInput } from '../../theme/index.js';

/** A labelled one-line input of a form card; the id and the name are one. */
export default function FormField({ label, accent, name, ...inputProps }) {
  return (
    <div>
      <label htmlFor={name} className={fieldLabel}>
        {label}
      </label>
      <input id={name} name={name} required className={textInput(accent)} {...inputProps} />
    </div>
  );
}
